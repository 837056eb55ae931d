#pragma once

#include "chat/SmsAwardCell.h"
#include "chat/SmsListLeftCell.h"

// A red packet the other user sent.
class SmsAwardLeftCell : public SmsAwardCell<SmsListLeftCell, false> {
public:
    using SmsAwardCell::SmsAwardCell;
};
