#pragma once

#include "chat/SmsImageCell.h"
#include "chat/SmsListLeftCell.h"

// A picture message of the other user.
class SmsImageLeftCell : public SmsImageCell<SmsImageLeftCell, SmsListLeftCell, false> {
public:
    using SmsImageCell::SmsImageCell;
};
