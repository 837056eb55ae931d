#pragma once

#include "chat/SmsListLeftCell.h"
#include "chat/SmsTextCell.h"

// A text message of the other user.
class SmsTextLeftCell : public SmsTextCell<SmsTextLeftCell, SmsListLeftCell, false> {
public:
    using SmsTextCell::SmsTextCell;
};
