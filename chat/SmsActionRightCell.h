#pragma once

#include "chat/SmsActionCell.h"
#include "chat/SmsListRightCell.h"

// A tool request the signed-in user sent.
class SmsActionRightCell : public SmsActionCell<SmsListRightCell, true> {
public:
    using SmsActionCell::SmsActionCell;
};
