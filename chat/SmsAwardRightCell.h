#pragma once

#include "chat/SmsAwardCell.h"
#include "chat/SmsListRightCell.h"

// A red packet the signed-in user sent.
class SmsAwardRightCell : public SmsAwardCell<SmsListRightCell, true> {
public:
    using SmsAwardCell::SmsAwardCell;
};
