#pragma once

#include <cstddef>
#include <mutex>

namespace sys {

// The device's audio service, as far as alerts go: the short new-message sound and the
// vibration. Nothing sounds or shakes on this machine: each request is counted (and, in the
// running app, written to the log) so that a test or a person can see it.
class AudioDeviceService {
public:
    static AudioDeviceService& shared();
    AudioDeviceService(const AudioDeviceService&) = delete;
    AudioDeviceService& operator=(const AudioDeviceService&) = delete;

    void playNewMessageSound();
    void playVibration();
    std::size_t newMessageSoundCount() const;
    std::size_t vibrationCount() const;

    // Whether each request is written to the log (the app turns it on).
    void setLogsRequests(bool logs);

    void resetForTesting();

private:
    AudioDeviceService() = default;

    mutable std::mutex mutex_;
    std::size_t sounds_ = 0;
    std::size_t vibrations_ = 0;
    bool logs_ = false;
};

}  // namespace sys
