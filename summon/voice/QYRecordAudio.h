#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioRecorder.h"
#include "summon/voice/RecordAudioStatus.h"

// The one recorder and clip player of the client. Recordings go into a CAF file of 16-bit mono
// PCM at 8 kHz in the Caches directory; clips play from memory. It owns the audio session's
// use: the category for recording and playback, the microphone permission with its alert, and
// the earpiece routing while the phone is held to the ear. One observer block at a time hears
// the statuses of the recording or clip it started; each start replaces it, each stop drops it.
// Main thread only.
class QYRecordAudio {
public:
    // The pause between "preparing" and "playing", which lets the route settle.
    static constexpr double kPlayDelay = 0.5;
    static constexpr const char* kRefusalMessage =
        "无法录音，请至设置-隐私-麦克风，开启drapolix麦克风权限";

    static QYRecordAudio& sharedInstance();
    QYRecordAudio(const QYRecordAudio&) = delete;
    QYRecordAudio& operator=(const QYRecordAudio&) = delete;

    // Asks for the microphone: YES at once when it is already granted; otherwise the answer
    // comes on a later turn, while the session that asked stands. Refused: the alert (on a
    // later turn of the run loop) and NO.
    void checkRecordPermission(std::function<void(bool granted)> block);
    // Ends any playback, asks for the microphone, then records into `filePath` (none or empty:
    // the default record file); the block hears RecordStarted, later RecordStopped. With the
    // microphone already granted the recording starts in this call, from the press. A grant
    // that comes later starts nothing when the press has ended by then (stopRecord,
    // deleteRecord or another start) or its session has. Refused: the alert; the block is never
    // called. A logout or another sign-in ends the recording and deletes its file.
    void startRecordWithFilePath(std::optional<std::filesystem::path> filePath,
                                 RecordAudioBlock block);
    // Ends the recording (RecordStopped to its block), or the press still waiting for the
    // microphone, and answers the target file, also when nothing was recording.
    std::filesystem::path stopRecord();
    // Seconds recorded so far; 0 without a recording.
    double getAudioTime() const;
    // Stops the recording and deletes its file.
    void deleteRecord();

    // Plays audio data (WAV or CAF). While a clip plays (or prepares), a call with the same
    // data, or none, only stops it: a second tap on a playing clip. A logout or another sign-in
    // stops it.
    void play(const std::optional<sys::Data>& data, RecordAudioBlock block);
    void stopPlay();

    const std::shared_ptr<sys::AudioRecorder>& recorder() const { return recorder_; }
    const std::filesystem::path& recordFilePath() const { return recordFilePath_; }
    const std::shared_ptr<sys::AudioPlayer>& avPlayer() const { return avPlayer_; }
    const std::optional<sys::Data>& playData() const { return playData_; }
    RecordAudioStatus status() const { return status_; }
    const sys::AudioRecorderSettings& recorderSettings() const { return settings_; }

    static std::optional<sys::Data> decodeAmr(const std::optional<sys::Data>& data);
    static std::optional<sys::Data> encodeWAVToAmr(const std::optional<sys::Data>& data);
    // Seconds of playable audio data; 0 for none or unplayable data.
    static double getAudioTime(const std::optional<sys::Data>& data);
    // <Caches>/<name>.caf
    static std::filesystem::path filePath(std::string_view name);
    // <Caches>/<lower-case MD5 of the URL text>: the cache file of a downloaded clip.
    static std::filesystem::path cacheAudioPath(std::string_view url);

    void resetForTesting();

private:
    class Callbacks;

    QYRecordAudio();
    void setupAudio();
    void beginRecording(const std::optional<std::filesystem::path>& filePath,
                        RecordAudioBlock block);
    void startPlayer();
    // Drops the step that would start the player; when no player could be made, the block
    // hears the refusal that step would have given.
    void cancelPendingPlay();
    void startProximityMonitor();
    void sensorStateChange();
    void stopProximityMonitor();
    // Watched while a recording or a clip runs (or a clip waits to start).
    void observeSessionEnd();
    void stopObservingSessionEndWhenIdle();
    void statusPush();
    void setStatusAndPush(RecordAudioStatus status);
    static void showRefusalAlert();

    void recorderFinished(const sys::AudioRecorder& recorder);
    void playerFinished(const sys::AudioPlayer& player);

    const sys::AudioRecorderSettings settings_;
    std::shared_ptr<Callbacks> callbacks_;
    std::shared_ptr<sys::AudioRecorder> recorder_;
    std::filesystem::path recordFilePath_;
    std::shared_ptr<sys::AudioPlayer> avPlayer_;
    std::optional<sys::Data> playData_;
    RecordAudioBlock block_;
    RecordAudioStatus status_ = RecordAudioStatus::RecordStarted;
    sys::RunLoop::TaskId pendingPlay_ = 0;
    bool observingProximity_ = false;
    bool observingSessionEnd_ = false;
    // Counts the presses begun and ended: a grant for one that is no longer the latest is
    // dropped.
    std::uint64_t press_ = 0;
};
