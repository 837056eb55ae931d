#pragma once

#include "chat/SmsAudioCell.h"
#include "chat/SmsListRightCell.h"

// A voice message of the signed-in user.
class SmsAudioRightCell : public SmsAudioCell<SmsListRightCell, true> {
public:
    using SmsAudioCell::SmsAudioCell;
};
