#pragma once

#include "chat/SmsAudioCell.h"
#include "chat/SmsListLeftCell.h"

// A voice message of the other user.
class SmsAudioLeftCell : public SmsAudioCell<SmsListLeftCell, false> {
public:
    using SmsAudioCell::SmsAudioCell;
};
