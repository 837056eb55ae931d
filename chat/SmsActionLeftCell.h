#pragma once

#include "chat/SmsActionCell.h"
#include "chat/SmsListLeftCell.h"

// A tool request the other user sent.
class SmsActionLeftCell : public SmsActionCell<SmsListLeftCell, false> {
public:
    using SmsActionCell::SmsActionCell;
};
