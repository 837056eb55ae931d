#pragma once

#include "chat/SmsListRightCell.h"
#include "chat/SmsTextCell.h"

// A text message of the signed-in user.
class SmsTextRightCell : public SmsTextCell<SmsTextRightCell, SmsListRightCell, true> {
public:
    using SmsTextCell::SmsTextCell;
};
