#include "platform/media/AudioDeviceService.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/TestReset.h"

namespace sys {

AudioDeviceService& AudioDeviceService::shared() {
    static AudioDeviceService& instance = []() -> AudioDeviceService& {
        static AudioDeviceService service;
        TestReset::add([] { service.resetForTesting(); });
        return service;
    }();
    return instance;
}

void AudioDeviceService::playNewMessageSound() {
    std::lock_guard lock(mutex_);
    ++sounds_;
    if (logs_) Log::write("audio: new-message sound");
}

void AudioDeviceService::playVibration() {
    std::lock_guard lock(mutex_);
    ++vibrations_;
    if (logs_) Log::write("audio: vibration");
}

std::size_t AudioDeviceService::newMessageSoundCount() const {
    std::lock_guard lock(mutex_);
    return sounds_;
}

std::size_t AudioDeviceService::vibrationCount() const {
    std::lock_guard lock(mutex_);
    return vibrations_;
}

void AudioDeviceService::setLogsRequests(bool logs) {
    std::lock_guard lock(mutex_);
    logs_ = logs;
}

void AudioDeviceService::resetForTesting() {
    std::lock_guard lock(mutex_);
    sounds_ = 0;
    vibrations_ = 0;
    logs_ = false;
}

}  // namespace sys
