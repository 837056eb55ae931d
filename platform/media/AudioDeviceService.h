#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/BoundStep.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"

namespace sys {

class AudioPlayer;
class AudioRecorder;

class AudioDeviceServiceDelegate {
public:
    virtual ~AudioDeviceServiceDelegate() = default;
    // The proximity sensor (while switched on) saw the phone come to the ear or leave it.
    virtual void proximitySensorChanged(bool isCloseToUser) { (void)isCloseToUser; }
    // The system took the microphone away mid-recording. Nothing on this machine does, so it
    // is never called here; it belongs to the protocol the chat screen adopts.
    virtual void didInterruptionRecordAudio() {}
};

// The device's audio for the chat: voice recordings that end as AMR-NB clips, playback of
// clips, the proximity sensor, and the new-message sound and vibration.
//
// Recordings are made by AudioRecorder into "<name>.wav" in recordingsFolder() and, when
// stopped, coded into "<name>.amr" there (the WAV file is removed). Each recording belongs to
// whoever started it, through the Recording it got back: only that holder can stop it and keep
// its clip, and letting it go, or the end of the user's session, stops it and leaves no file.
// Playback takes AMR-NB, WAV or CAF files and runs through AudioPlayer. Everything runs on the main
// run loop, and every completion arrives on a later turn of it, never inside the call that asked
// for it.
//
// The new-message sound and the vibration make no noise on this machine: each is counted (and,
// in the running app, written to the log) so that a test or a person can see it.
class AudioDeviceService {
public:
    using Completion = BoundStep<void(std::optional<Error> error)>;
    // The finished clip's path, its length in whole seconds (rounded down), and an error.
    using RecordingCompletion =
        BoundStep<void(std::filesystem::path path, int seconds, std::optional<Error> error)>;

    // Recordings shorter than this end in an error and leave no clip.
    static constexpr double kMinimumRecordingSeconds = 1.0;

    // The codes of the errors the service reports.
    enum ErrorCode : std::int64_t {
        kBadFileName = 1,
        kAlreadyRecording,
        kCannotRecord,
        kNotRecording,
        kTooShort,
        kCannotWrite,
        kCannotPlay,
    };

    // One recording, held by whoever started it (a press, a screen): it is the only way to stop
    // the recording and get its clip. A recording whose holder lets it go (destroyed, assigned
    // over or cancelled) stops at once and leaves no file; one that ended otherwise (stopped, or
    // with its session) is no longer under way, and a stop asked through it answers
    // kNotRecording.
    class Recording {
    public:
        Recording() = default;
        Recording(Recording&& other) noexcept;
        Recording& operator=(Recording&& other) noexcept;
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
        ~Recording();

        bool isUnderWay() const;
        // Stops the recording and removes its file; nothing when it is not under way.
        void cancel();

    private:
        friend class AudioDeviceService;
        Recording(AudioDeviceService& service, std::uint64_t id) : service_(&service), id_(id) {}

        AudioDeviceService* service_ = nullptr;
        std::uint64_t id_ = 0;
    };

    static AudioDeviceService& shared();
    AudioDeviceService(const AudioDeviceService&) = delete;
    AudioDeviceService& operator=(const AudioDeviceService&) = delete;
    ~AudioDeviceService();

    void setDelegate(std::weak_ptr<AudioDeviceServiceDelegate> delegate);
    std::shared_ptr<AudioDeviceServiceDelegate> delegate() const;

    // Where recordings are made: Library/Caches/Recordings under the sandbox.
    static std::filesystem::path recordingsFolder();

    // The notifications that end the user's session (a logout, another sign-in). At each, the
    // recording under way stops and its files are removed, so that nothing heard in one session
    // is sent in the next; its holder's stop answers kNotRecording. The app names them at
    // launch; none are named in a first state.
    void setSessionEndNotifications(std::vector<std::string> names);

    // Starts recording into the file `fileName` (a plain name, no folder: others are refused)
    // in recordingsFolder() and answers the recording, which goes on while the answer is held.
    // Errors (the answer is then not under way): a recording already under way (it goes on), a
    // refused name, no microphone permission, a file that cannot be written.
    [[nodiscard]] Recording asyncStartRecordingWithFileName(std::string_view fileName,
                                                            Completion completion);
    // Ends `recording` and codes it. Errors: `recording` is not under way (never started, or
    // ended already: stopped, let go or ended with its session), or it was shorter than
    // kMinimumRecordingSeconds (its files are removed).
    void asyncStopRecordingWithCompletion(Recording recording, RecordingCompletion completion);
    bool isRecording() const;
    // The first channel's peak level since the last reading, as a factor of full scale
    // (0 < level <= 1); 0 while not recording.
    double peakRecorderVoiceMeter();

    // Plays an AMR-NB, WAV or CAF file, stopping what played before (whose completion is then
    // not called). The completion comes when the clip has played to its end, or at once with
    // an error for a file that cannot be read or decoded.
    void asyncPlayingWithPath(const std::filesystem::path& path, Completion completion);
    // Stops playback; its completion is not called.
    void stopPlaying();
    bool isPlaying() const;

    // Watching the proximity sensor; its changes reach the delegate.
    void enableProximitySensor();
    void disableProximitySensor();
    bool isProximitySensorEnabled() const;
    bool isCloseToUser() const;

    void playNewMessageSound();
    void playVibration();
    std::size_t newMessageSoundCount() const;
    std::size_t vibrationCount() const;

    // Whether each sound and vibration request is written to the log (the app turns it on).
    void setLogsRequests(bool logs);

    void resetForTesting();

private:
    class PlayerListener;

    AudioDeviceService();
    void finishPlaying();
    // Ends the recording under way (stopped, its files removed).
    void discardRecording();
    void removeRecording();

    std::weak_ptr<AudioDeviceServiceDelegate> delegate_;
    std::shared_ptr<AudioRecorder> recorder_;
    // The recording under way (0: none) and the last one handed out.
    std::uint64_t recordingId_ = 0;
    std::uint64_t lastRecordingId_ = 0;
    std::vector<std::string> sessionEndNotifications_;
    // Watched only while a recording runs.
    std::vector<NotificationCenter::ObserverId> sessionEndObservers_;
    std::shared_ptr<AudioPlayer> player_;
    std::shared_ptr<PlayerListener> playerListener_;
    Completion playCompletion_;

    // The alert counts are read from any thread.
    mutable std::mutex countsMutex_;
    std::size_t sounds_ = 0;
    std::size_t vibrations_ = 0;
    bool logs_ = false;
};

}  // namespace sys
