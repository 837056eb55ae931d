/*
 * Records voice clips to AMR files, plays clips, watches the proximity sensor and counts requested
 * sounds and vibrations. A recording is made as a WAV file and is tied to a Recording handle by an
 * id; stopping it through the handle converts it, while dropping the handle or the end of the
 * session discards it. Every end of a recording goes through removeRecording, which clears the
 * recorder, the id and the observers together. Results of recording and failures to play are
 * posted to the main run loop, whereas a clip that plays to its end calls its completion directly
 * from the player's notice.
 */
#include "platform/media/AudioDeviceService.h"

#include <cmath>
#include <utility>

#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/media/AmrCodec.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/AudioSession.h"
#include "platform/media/ProximitySensor.h"

namespace sys {
namespace {

// The text becomes the error's `domain`, which is where playerForFile reads the reason of a failed
// decode.
Error error(AudioDeviceService::ErrorCode code, std::string text) {
    return Error{std::move(text), code};
}

// A name that stays inside the recordings folder: one plain path component.
bool isPlainFileName(std::string_view name) {
    // The explicit length 3 keeps the NUL in the set of refused characters; without it the view
    // would end before the NUL. "clip-1" passes, "a/b" does not.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The clip of an AMR-NB, WAV or CAF file, or the reason it cannot be played.
std::shared_ptr<AudioPlayer> playerForFile(const std::filesystem::path& path, std::string& reason) {
    const std::optional<Data> bytes = readFile(path);
    if (!bytes) {
        reason = "the file cannot be read";
        return nullptr;
    }
    // The magic decides the decoder, so a file that starts with it is not tried as WAV or CAF even
    // when it holds no speech.
    if (AmrCodec::hasFileMagic(*bytes)) {
        auto samples = AmrCodec::decode(*bytes);
        if (!samples) {
            reason = "the AMR clip holds no speech";
            return nullptr;
        }
        return std::make_shared<AudioPlayer>(
            PcmBuffer{AmrCodec::kSampleRate, 1, std::move(*samples)});
    }
    Error decodeError;
    auto player = AudioPlayer::create(*bytes, &decodeError);
    if (!player) reason = decodeError.domain;
    return player;
}

void post(AudioDeviceService::Completion completion, std::optional<Error> result) {
    // A caller may pass no completion. Otherwise the answer arrives from the run loop, after the
    // calling method has gone on.
    if (!completion) return;
    RunLoop::main().post(unbound(
        [completion = std::move(completion), result = std::move(result)] { completion(result); }));
}

}  // namespace

class AudioDeviceService::PlayerListener : public AudioPlayerDelegate {
public:
    explicit PlayerListener(AudioDeviceService& service) : service_(service) {}
    void audioPlayerDidFinishPlaying(AudioPlayer& player, bool) override {
        // A late notice from a player that was stopped or replaced must not end the clip now
        // playing.
        if (&player == service_.player_.get()) service_.finishPlaying();
    }

private:
    AudioDeviceService& service_;
};

AudioDeviceService& AudioDeviceService::shared() {
    static AudioDeviceService& instance = []() -> AudioDeviceService& {
        static AudioDeviceService service;
        TestReset::add([] { service.resetForTesting(); });
        return service;
    }();
    return instance;
}

AudioDeviceService::AudioDeviceService()
    : playerListener_(std::make_shared<PlayerListener>(*this)) {}

AudioDeviceService::~AudioDeviceService() = default;

void AudioDeviceService::setDelegate(std::weak_ptr<AudioDeviceServiceDelegate> delegate) {
    delegate_ = std::move(delegate);
}

std::shared_ptr<AudioDeviceServiceDelegate> AudioDeviceService::delegate() const {
    return delegate_.lock();
}

std::filesystem::path AudioDeviceService::recordingsFolder() {
    return Paths::caches() / "Recordings";
}

// Emptying the source matters: its destructor calls cancel(), which would otherwise discard the
// recording just handed over.
AudioDeviceService::Recording::Recording(Recording&& other) noexcept
    : service_(std::exchange(other.service_, nullptr)), id_(std::exchange(other.id_, 0)) {}

AudioDeviceService::Recording& AudioDeviceService::Recording::operator=(
    Recording&& other) noexcept {
    if (this != &other) {
        // A handle owns at most one recording, so its own is discarded before it takes over the
        // other's.
        cancel();
        service_ = std::exchange(other.service_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

AudioDeviceService::Recording::~Recording() {
    cancel();
}

bool AudioDeviceService::Recording::isUnderWay() const {
    // The id ties the handle to one recording: a handle with id 3 does nothing once recording 4
    // runs, or once removeRecording has set the id to 0.
    return service_ && id_ != 0 && service_->recordingId_ == id_ && service_->recorder_;
}

void AudioDeviceService::Recording::cancel() {
    // The handle is emptied afterwards, so a second call, or the destructor after it, has no
    // effect.
    if (isUnderWay()) service_->discardRecording();
    service_ = nullptr;
    id_ = 0;
}

void AudioDeviceService::setSessionEndNotifications(std::vector<std::string> names) {
    // The names are read when a recording starts, so a change does not affect one already running.
    sessionEndNotifications_ = std::move(names);
}

AudioDeviceService::Recording AudioDeviceService::asyncStartRecordingWithFileName(
    std::string_view fileName, Completion completion) {
    if (!isPlainFileName(fileName)) {
        post(std::move(completion), error(kBadFileName, "the file name is not a plain name"));
        return {};
    }
    if (isRecording()) {
        post(std::move(completion), error(kAlreadyRecording, "a recording is under way"));
        return {};
    }
    Paths::makeOwnFolder(recordingsFolder());

    AudioRecorderSettings settings;
    settings.sampleRate = AmrCodec::kSampleRate;
    settings.numberOfChannels = 1;
    auto recorder =
        AudioRecorder::create(recordingsFolder() / (std::string(fileName) + ".wav"), settings);
    if (!recorder) {
        post(std::move(completion), error(kCannotRecord, "the recorder cannot be made"));
        return {};
    }
    auto& session = AudioSession::sharedInstance();
    session.setCategory(AudioSessionCategory::PlayAndRecord);
    session.setActive(true);
    recorder->setMeteringEnabled(true);
    if (!recorder->record()) {
        // Removes whatever file the recorder has made, since no handle will exist to clean it up.
        recorder->deleteRecording();
        post(std::move(completion),
             error(kCannotRecord, "recording is not allowed or its file cannot be written"));
        return {};
    }
    recorder_ = std::move(recorder);
    // Each recording gets a fresh id, which keeps older handles from matching it.
    recordingId_ = ++lastRecordingId_;
    // Watched only while the recording runs: the end of the session ends it.
    auto& center = NotificationCenter::defaultCenter();
    for (const std::string& name : sessionEndNotifications_) {
        // The ids are kept so that removeRecording can take away just these observers and leave
        // the proximity one, registered under the same object.
        sessionEndObservers_.push_back(
            center.addObserver(static_cast<const void*>(this), name, [this](const Notification&) {
                Log::write("audio: the session ended, its recording is discarded");
                discardRecording();
            }));
    }
    post(std::move(completion), std::nullopt);
    return Recording(*this, recordingId_);
}

void AudioDeviceService::asyncStopRecordingWithCompletion(Recording recording,
                                                          RecordingCompletion completion) {
    // Moves the completion out, so it can be called only once; each path below calls it once and
    // returns.
    const auto answer = [&](std::filesystem::path path, int seconds, std::optional<Error> result) {
        if (!completion) return;
        RunLoop::main().post(
            unbound([completion = std::move(completion), path = std::move(path), seconds,
                     result = std::move(result)] { completion(path, seconds, result); }));
    };
    // If the recorder stopped by itself, the handle still matches. Being passed by value, it is
    // then destroyed on return, and its cancel() discards what is left.
    if (!recording.isUnderWay() || !isRecording()) {
        answer({}, 0, error(kNotRecording, "no recording is under way"));
        return;
    }
    // Stopping comes first, so that the duration and the file read below belong to a finished
    // recording.
    recorder_->stop();
    const double duration = recorder_->recordedDuration();
    if (duration < kMinimumRecordingSeconds) {
        removeRecording();
        answer({}, 0, error(kTooShort, "the recording is too short"));
        return;
    }
    const std::filesystem::path wav = recorder_->url();
    std::filesystem::path clip = wav;
    // Only the last extension changes: "a.b.wav" becomes "a.b.amr" beside it.
    clip.replace_extension(".amr");
    const std::optional<Data> bytes = readFile(wav);
    const std::optional<PcmBuffer> pcm = bytes ? AudioFile::decode(*bytes) : std::nullopt;
    // A failed read, decode or write all end up as `written` being false.
    const bool written = pcm && writeFileAtomically(clip, AmrCodec::encode(pcm->samples));
    // Deletes the WAV, so it must follow the read above. It also clears the id, which keeps the
    // handle's destructor from discarding anything more.
    removeRecording();
    if (!written) {
        answer({}, 0, error(kCannotWrite, "the clip cannot be written"));
        return;
    }
    // Whole seconds, rounded down: 3.9 is reported as 3.
    answer(std::move(clip), static_cast<int>(std::floor(duration)), std::nullopt);
}

void AudioDeviceService::discardRecording() {
    if (recorder_) recorder_->stop();
    removeRecording();
}

void AudioDeviceService::removeRecording() {
    // Does nothing for a missing recorder, so the whole method can be called when no recording
    // exists.
    if (recorder_) recorder_->deleteRecording();
    recorder_.reset();
    recordingId_ = 0;
    auto& center = NotificationCenter::defaultCenter();
    // The list is emptied before the loop. When the session ends, this runs from inside one of the
    // observers being removed.
    for (const auto id : std::exchange(sessionEndObservers_, {})) center.removeObserver(id);
}

bool AudioDeviceService::isRecording() const {
    return recorder_ && recorder_->isRecording();
}

double AudioDeviceService::peakRecorderVoiceMeter() {
    if (!isRecording()) return 0;
    recorder_->updateMeters();
    // Turns decibels into a linear amplitude: 0 dB gives 1, -20 dB gives 0.1. The meters are
    // refreshed first so that the peak is current.
    return std::pow(10.0, recorder_->peakPowerForChannel(0) / 20.0);
}

void AudioDeviceService::asyncPlayingWithPath(const std::filesystem::path& path,
                                              Completion completion) {
    // Only one clip plays at a time; this happens even if the new file then turns out to be
    // unplayable.
    stopPlaying();
    std::string reason;
    auto player = playerForFile(path, reason);
    if (!player) {
        post(std::move(completion), error(kCannotPlay, reason));
        return;
    }
    AudioSession::sharedInstance().setActive(true);
    player->setDelegate(playerListener_);
    if (!player->play()) {
        post(std::move(completion), error(kCannotPlay, "the clip is empty"));
        return;
    }
    // Kept only once play() has succeeded, so a failed start leaves no player or completion
    // behind.
    player_ = std::move(player);
    playCompletion_ = std::move(completion);
}

void AudioDeviceService::finishPlaying() {
    player_.reset();
    // Player and completion are both cleared before the call, so the completion may start the next
    // clip without its state being wiped afterwards.
    if (auto completion = std::exchange(playCompletion_, nullptr)) completion(std::nullopt);
}

void AudioDeviceService::stopPlaying() {
    if (player_) player_->stop();
    player_.reset();
    // The completion is dropped here, not called, so a caller must not wait for it after stopping
    // a clip or starting another.
    playCompletion_ = nullptr;
}

bool AudioDeviceService::isPlaying() const {
    return player_ && player_->isPlaying();
}

void AudioDeviceService::enableProximitySensor() {
    auto& center = NotificationCenter::defaultCenter();
    // Removing first keeps a single observer however often this is called; a second would tell the
    // delegate twice about each change.
    center.removeObserver(this, kDeviceProximityStateDidChangeNotification);
    center.addObserver(this, kDeviceProximityStateDidChangeNotification,
                       [this](const Notification&) {
                           // The delegate is held weakly and looked up at each change, so it may
                           // go away while the sensor is on.
                           if (const auto delegate = delegate_.lock()) {
                               delegate->proximitySensorChanged(isCloseToUser());
                           }
                       });
    ProximitySensor::shared().setMonitoringEnabled(true);
}

void AudioDeviceService::disableProximitySensor() {
    NotificationCenter::defaultCenter().removeObserver(this,
                                                       kDeviceProximityStateDidChangeNotification);
    ProximitySensor::shared().setMonitoringEnabled(false);
}

bool AudioDeviceService::isProximitySensorEnabled() const {
    return ProximitySensor::shared().isMonitoringEnabled();
}

bool AudioDeviceService::isCloseToUser() const {
    return ProximitySensor::shared().proximityState();
}

void AudioDeviceService::playNewMessageSound() {
    // This mutex covers the two counters and the log flag, not the recording or playing state.
    std::lock_guard lock(countsMutex_);
    ++sounds_;
    if (logs_) Log::write("audio: new-message sound");
}

void AudioDeviceService::playVibration() {
    std::lock_guard lock(countsMutex_);
    ++vibrations_;
    if (logs_) Log::write("audio: vibration");
}

std::size_t AudioDeviceService::newMessageSoundCount() const {
    std::lock_guard lock(countsMutex_);
    return sounds_;
}

std::size_t AudioDeviceService::vibrationCount() const {
    std::lock_guard lock(countsMutex_);
    return vibrations_;
}

void AudioDeviceService::setLogsRequests(bool logs) {
    std::lock_guard lock(countsMutex_);
    logs_ = logs;
}

void AudioDeviceService::resetForTesting() {
    stopPlaying();
    // The id counter is not reset, so a handle kept from an earlier test does not match a later
    // recording.
    discardRecording();
    sessionEndNotifications_.clear();
    delegate_.reset();
    // Takes away the proximity observer, if there is one; the session-end observers have already
    // gone with the recording.
    NotificationCenter::defaultCenter().removeObserver(this);
    std::lock_guard lock(countsMutex_);
    sounds_ = 0;
    vibrations_ = 0;
    logs_ = false;
}

}  // namespace sys
