#pragma once

#include <memory>

class MessageModel;

// What a voice row asks of the screen it sits in: play or stop the clip of its message.
class SmsAudioPlayback {
public:
    virtual ~SmsAudioPlayback() = default;
    virtual void onClickSmsAudio(const std::shared_ptr<MessageModel>& item) = 0;
};
