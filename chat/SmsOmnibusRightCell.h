#pragma once

#include "chat/SmsListRightCell.h"
#include "chat/SmsOmnibusCell.h"

// An omnibus recommendation the signed-in user sent.
class SmsOmnibusRightCell : public SmsOmnibusCell<SmsOmnibusRightCell, SmsListRightCell, true> {
public:
    using SmsOmnibusCell::SmsOmnibusCell;
};
