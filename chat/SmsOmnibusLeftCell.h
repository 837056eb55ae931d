#pragma once

#include "chat/SmsListLeftCell.h"
#include "chat/SmsOmnibusCell.h"

// An omnibus recommendation the other user sent.
class SmsOmnibusLeftCell : public SmsOmnibusCell<SmsOmnibusLeftCell, SmsListLeftCell, false> {
public:
    using SmsOmnibusCell::SmsOmnibusCell;
};
