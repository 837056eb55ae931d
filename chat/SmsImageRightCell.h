#pragma once

#include "chat/SmsImageCell.h"
#include "chat/SmsListRightCell.h"

// A picture message of the signed-in user.
class SmsImageRightCell : public SmsImageCell<SmsImageRightCell, SmsListRightCell, true> {
public:
    using SmsImageCell::SmsImageCell;
};
