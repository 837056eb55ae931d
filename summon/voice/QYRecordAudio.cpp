/*
 * Records voice clips and plays them, one of each at a time, through the platform's recorder and
 * player. Recording and playback share one status and one block, which hears each change pushed to
 * it; starting a recording therefore stops the clip first. Playback passes through a short pending
 * stage before the player starts, and a recording may have to wait for the microphone permission,
 * so both can be called off before they begin. While either is active the object watches for the
 * session's end, and during playback the proximity sensor chooses between loudspeaker and
 * earpiece.
 */
#include "summon/voice/QYRecordAudio.h"

#include "account/Session.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/media/AudioSession.h"
#include "platform/media/ProximitySensor.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "summon/voice/AmrWavConversion.h"
#include "ui/GlobalConfig.h"
#include "ui/LibUtil.h"
#include "ui/NSString_SystemPath.h"

namespace {

// Recordings without a path of their own share this file.
constexpr const char* kDefaultRecordName = "AudioRecordTmp";

// These values must agree with encodeWAVToAmr, which reads the file as one channel of 16 bits, and
// with the 8 kHz of AMR-NB. One second is 16000 bytes, or 50 frames.
sys::AudioRecorderSettings voiceRecordingSettings() {
    sys::AudioRecorderSettings settings;
    settings.formatID = sys::kAudioFormatLinearPCM;
    settings.sampleRate = 8000.0;
    settings.numberOfChannels = 1;
    settings.linearPCMBitDepth = 16;
    settings.linearPCMIsNonInterleaved = false;
    settings.linearPCMIsFloat = false;
    settings.linearPCMIsBigEndian = false;
    return settings;
}

}  // namespace

// The platform's callbacks, held by the recorder and the player as a weak delegate.
class QYRecordAudio::Callbacks final : public sys::AudioRecorderDelegate,
                                       public sys::AudioPlayerDelegate {
public:
    explicit Callbacks(QYRecordAudio& owner) : owner_(owner) {}
    void audioRecorderDidFinishRecording(sys::AudioRecorder& recorder, bool) override {
        owner_.recorderFinished(recorder);
    }
    void audioRecorderEncodeErrorDidOccur(sys::AudioRecorder& recorder,
                                          const sys::Error&) override {
        owner_.recorderFinished(recorder);
    }
    void audioPlayerDidFinishPlaying(sys::AudioPlayer& player, bool) override {
        owner_.playerFinished(player);
    }

private:
    QYRecordAudio& owner_;
};

QYRecordAudio& QYRecordAudio::sharedInstance() {
    // The initializer runs once, so the reset is registered once. The registered lambda calls
    // sharedInstance() only when it runs later; a call during the initialization would re-enter
    // it.
    static QYRecordAudio* instance = [] {
        static QYRecordAudio shared;
        sys::TestReset::add([] { QYRecordAudio::sharedInstance().resetForTesting(); });
        return &shared;
    }();
    return *instance;
}

// callbacks_ owns the delegate: the recorder and the player hold it weakly, so without this member
// it would be gone at once.
QYRecordAudio::QYRecordAudio()
    : settings_(voiceRecordingSettings()),
      callbacks_(std::make_shared<Callbacks>(*this)),
      recordFilePath_(filePath(kDefaultRecordName)) {
    setupAudio();
}

void QYRecordAudio::setupAudio() {
    sys::AudioSession::sharedInstance().overrideOutputAudioPort(
        sys::AudioSessionPortOverride::Speaker);
}

// ---- Recording

void QYRecordAudio::checkRecordPermission(std::function<void(bool granted)> block) {
    // A microphone already granted answers at once: the press that asked still holds.
    if (sys::AudioSession::sharedInstance().recordPermission() == sys::RecordPermission::Granted) {
        if (block) block(true);
        return;
    }
    sys::AudioSession::sharedInstance().requestRecordPermission(
        Session::current().bind([block = std::move(block)](bool granted) {
            // Posted to the loop, while the block is told of the refusal directly.
            if (!granted) postInSession(&QYRecordAudio::showRefusalAlert);
            if (block) block(granted);
        }));
}

void QYRecordAudio::startRecordWithFilePath(std::optional<std::filesystem::path> filePath,
                                            RecordAudioBlock block) {
    // Ends the clip while its own block is still in place, so that its owner hears PlayStopped
    // before the block is replaced.
    stopPlay();
    // Numbers this press, so that a late grant can tell whether it is still wanted. If press 5
    // waits and stopRecord runs, press_ becomes 6 and the grant for 5 is dropped.
    const std::uint64_t press = ++press_;
    if (sys::AudioSession::sharedInstance().recordPermission() == sys::RecordPermission::Granted) {
        beginRecording(filePath, std::move(block));
        return;
    }
    // The grant comes on a later turn: by then the press may have ended (a tap's lift comes in
    // the same turn), another recording may have begun or the session may have ended. Nobody
    // would hold a recording started then.
    sys::AudioSession::sharedInstance().requestRecordPermission(Session::current().bind(
        [this, press, filePath = std::move(filePath), block = std::move(block)](bool granted) {
            if (press != press_) return;
            if (granted) {
                beginRecording(filePath, block);
            } else {
                showRefusalAlert();
            }
        }));
}

void QYRecordAudio::beginRecording(const std::optional<std::filesystem::path>& filePath,
                                   RecordAudioBlock block) {
    // Set before any status is pushed, so the first one the new block hears is RecordStarted.
    block_ = std::move(block);
    auto& session = sys::AudioSession::sharedInstance();
    // The category has to allow input before the recorder is made; playback may have left it at
    // Playback.
    session.setCategory(sys::AudioSessionCategory::PlayAndRecord);
    session.setActive(true, true);
    recordFilePath_ =
        filePath && !filePath->empty() ? *filePath : QYRecordAudio::filePath(kDefaultRecordName);
    // A recording still running is not stopped: releasing its recorder closes its file.
    recorder_ = sys::AudioRecorder::create(recordFilePath_, settings_);
    if (recorder_) {
        recorder_->setMeteringEnabled(true);
        recorder_->setDelegate(callbacks_);
        recorder_->prepareToRecord();
        recorder_->record();
        observeSessionEnd();
    }
    setStatusAndPush(RecordAudioStatus::RecordStarted);
}

std::filesystem::path QYRecordAudio::stopRecord() {
    // Moves on even when nothing records, which cancels a press still waiting for the permission.
    ++press_;
    if (recorder_) {
        recorder_->stop();
        // Released before the next call, which keeps watching the session for as long as a
        // recorder is held.
        recorder_.reset();
        stopObservingSessionEndWhenIdle();
        setStatusAndPush(RecordAudioStatus::RecordStopped);
        block_ = nullptr;
        sys::AudioSession::sharedInstance().setActive(false, true);
    }
    // Also returned when nothing was recording: it is then the path of the latest recording, or
    // the default one before the first.
    return recordFilePath_;
}

// Nothing of one sign-in goes on into the next: a logout or another sign-in ends the recording
// (deleting its file) and the clip playing or about to play, which would otherwise go on over
// the login screen.
void QYRecordAudio::observeSessionEnd() {
    // Recording and playback share one registration, so the second to start adds nothing.
    if (observingSessionEnd_) return;
    observingSessionEnd_ = true;
    auto& center = sys::NotificationCenter::defaultCenter();
    for (const char* name : {UserCenterLogoutNotification, UserCenterLoginNotification}) {
        center.addObserver(this, name, [this](const sys::Notification&) {
            // Goes first so that the recording's file is removed; it also moves press_ on.
            deleteRecord();
            stopPlay();
        });
    }
}

void QYRecordAudio::stopObservingSessionEndWhenIdle() {
    // Each of these still needs the watch: a running recorder, a held player, or a play waiting
    // for its delay. Callers clear their own member before calling.
    if (!observingSessionEnd_ || recorder_ || avPlayer_ || pendingPlay_ != 0) return;
    observingSessionEnd_ = false;
    auto& center = sys::NotificationCenter::defaultCenter();
    for (const char* name : {UserCenterLogoutNotification, UserCenterLoginNotification}) {
        // Removed by name, because the proximity observer is registered under the same `this` and
        // may have to stay.
        center.removeObserver(this, name);
    }
}

double QYRecordAudio::getAudioTime() const {
    return recorder_ ? recorder_->currentTime() : 0.0;
}

void QYRecordAudio::deleteRecord() {
    if (recorder_) {
        // The file is deleted through the recorder, so this must come before stopRecord lets go of
        // it.
        recorder_->stop();
        recorder_->deleteRecording();
    }
    stopRecord();
}

void QYRecordAudio::recorderFinished(const sys::AudioRecorder& recorder) {
    // A recorder this object has already let go of (stopped, or replaced by a newer one)
    // must not end the current recording.
    if (&recorder != recorder_.get()) return;
    // Reached both when the recorder finishes and when encoding fails; stopRecord then tells the
    // block and releases the audio session.
    status_ = RecordAudioStatus::RecordStopped;
    stopRecord();
}

// ---- Playback

void QYRecordAudio::play(const std::optional<sys::Data>& data, RecordAudioBlock block) {
    // A clip still waiting for its delay must not start on top of the new one.
    cancelPendingPlay();
    if (avPlayer_) {
        stopPlay();
        // The same bytes again mean stop, not restart. After a clip has ended by itself there is
        // no player, so the same bytes do play again.
        if (!data || data == playData_) {
            playData_.reset();
            return;
        }
    }
    playData_ = data;
    block_ = std::move(block);
    // Without data, or when no player can be made from it, the play still goes through its stages:
    // the block hears PlayPreparing and, after the delay, PlayStopped.
    avPlayer_ = data ? sys::AudioPlayer::create(*data) : nullptr;
    if (avPlayer_) avPlayer_->setDelegate(callbacks_);
    startProximityMonitor();
    observeSessionEnd();
    setStatusAndPush(RecordAudioStatus::PlayPreparing);
    pendingPlay_ = postAfterInSession(kPlayDelay, [this] {
        // Cleared first: the timer has fired, so nothing may cancel it any more or count it as
        // pending.
        pendingPlay_ = 0;
        startPlayer();
    });
}

void QYRecordAudio::startPlayer() {
    if (avPlayer_) {
        avPlayer_->prepareToPlay();
        avPlayer_->setVolume(1.0f);
        if (avPlayer_->play()) {
            setStatusAndPush(RecordAudioStatus::Playing);
            return;
        }
    }
    // A refused player stays until the next play or stop, which tell the block once more.
    setStatusAndPush(RecordAudioStatus::PlayStopped);
    // With no player at all this ends the watch; a refused player is still held and keeps it on.
    stopObservingSessionEndWhenIdle();
}

void QYRecordAudio::cancelPendingPlay() {
    if (pendingPlay_ == 0) return;
    sys::RunLoop::main().cancel(pendingPlay_);
    pendingPlay_ = 0;
    // Without a player, stopPlay has nothing to stop and would stay silent, so the waiting block
    // is told here. With one, stopPlay tells it. Either way it hears PlayStopped once.
    if (!avPlayer_) setStatusAndPush(RecordAudioStatus::PlayStopped);
}

void QYRecordAudio::stopPlay() {
    cancelPendingPlay();
    if (avPlayer_) {
        avPlayer_->stop();
        avPlayer_.reset();
        setStatusAndPush(RecordAudioStatus::PlayStopped);
        block_ = nullptr;
        // Has to follow the status change above, since it does nothing while the status is
        // Playing.
        stopProximityMonitor();
    }
    stopObservingSessionEndWhenIdle();
}

void QYRecordAudio::playerFinished(const sys::AudioPlayer& player) {
    // A late callback from a player already replaced must not stop the clip that took its place.
    if (&player != avPlayer_.get()) return;
    status_ = RecordAudioStatus::PlayStopped;
    stopPlay();
}

// ---- Earpiece routing

void QYRecordAudio::startProximityMonitor() {
    auto& sensor = sys::ProximitySensor::shared();
    // PlayAndRecord sends the sound to the earpiece, Playback to the loudspeaker. The sensor is
    // asked now because the phone may already be at the ear.
    sys::AudioSession::sharedInstance().setCategory(sensor.proximityState()
                                                        ? sys::AudioSessionCategory::PlayAndRecord
                                                        : sys::AudioSessionCategory::Playback);
    sensor.setMonitoringEnabled(true);
    // Read back after being set: where monitoring does not come on, there is nothing to observe.
    // The flag prevents a second registration when clips follow each other.
    if (sensor.isMonitoringEnabled() && !observingProximity_) {
        observingProximity_ = true;
        sys::NotificationCenter::defaultCenter().addObserver(
            this, sys::kDeviceProximityStateDidChangeNotification,
            [this](const sys::Notification&) { sensorStateChange(); });
    }
}

void QYRecordAudio::sensorStateChange() {
    if (sys::ProximitySensor::shared().proximityState()) {
        sys::AudioSession::sharedInstance().setCategory(sys::AudioSessionCategory::PlayAndRecord);
        return;
    }
    sys::AudioSession::sharedInstance().setCategory(sys::AudioSessionCategory::Playback);
    // Does nothing while the clip still plays, so the phone can return to the ear. If the clip
    // ended at the ear, this is the call that finally turns monitoring off.
    stopProximityMonitor();
}

// The earpiece route lasts until the clip has ended and the phone has left the ear, in
// either order.
void QYRecordAudio::stopProximityMonitor() {
    auto& sensor = sys::ProximitySensor::shared();
    // When a clip ends at the ear, the call from stopPlay returns here and the later sensor change
    // completes the work.
    if (status_ == RecordAudioStatus::Playing || sensor.proximityState()) return;
    sensor.setMonitoringEnabled(false);
    if (observingProximity_) {
        observingProximity_ = false;
        sys::NotificationCenter::defaultCenter().removeObserver(
            this, sys::kDeviceProximityStateDidChangeNotification);
    }
    sys::AudioSession::sharedInstance().setActive(false, true);
}

// ---- Statuses and the alert

void QYRecordAudio::statusPush() {
    // The block may start or stop something that replaces block_ while it runs.
    if (const RecordAudioBlock block = block_) block(status_);
}

void QYRecordAudio::setStatusAndPush(RecordAudioStatus status) {
    // Stored before the push, which passes on whatever status_ holds.
    status_ = status;
    statusPush();
}

void QYRecordAudio::showRefusalAlert() {
    // The app's page in Settings can be opened from iOS 8 on; earlier systems get the message
    // alone.
    if (sys::TextNumbers::doubleValue(GlobalConfig::systemVersion()) >= 8.0) {
        std::make_shared<sys::AlertView>(
            "", kRefusalMessage, std::optional<sys::AlertButton>(sys::AlertButton{"取消", {}}),
            std::vector<sys::AlertButton>{{"前往",
                                           [] {
                                               sys::Application::shared().openURL(
                                                   sys::kApplicationOpenSettingsURLString);
                                           }}})
            ->show();
    } else {
        GlobalConfig::alert(kRefusalMessage);
    }
}

// ---- Class operations

std::optional<sys::Data> QYRecordAudio::decodeAmr(const std::optional<sys::Data>& data) {
    return data ? amr_decode_to_wav(*data) : std::nullopt;
}

std::optional<sys::Data> QYRecordAudio::encodeWAVToAmr(const std::optional<sys::Data>& data) {
    // One channel of 16 bits, as voiceRecordingSettings() records.
    return data ? wav_encode_to_amr(*data, 1, 16) : std::nullopt;
}

double QYRecordAudio::getAudioTime(const std::optional<sys::Data>& data) {
    // A player is made just to read the length and is never started. No data, or data it cannot
    // play, counts as 0 seconds.
    const auto player = data ? sys::AudioPlayer::create(*data) : nullptr;
    return player ? player->duration() : 0.0;
}

std::filesystem::path QYRecordAudio::filePath(std::string_view name) {
    return std::filesystem::path(CachesDirectoryPath()) / (std::string(name) + ".caf");
}

std::filesystem::path QYRecordAudio::cacheAudioPath(std::string_view url) {
    // The digest gives a fixed-length name without slashes, and the same URL leads to the same
    // file each time.
    return std::filesystem::path(CachesDirectoryPath()) / LibUtil::md5(url);
}

void QYRecordAudio::resetForTesting() {
    // The members are cleared directly and not through stopPlay or stopRecord, which would push
    // statuses to a block left by the previous test.
    if (pendingPlay_ != 0) sys::RunLoop::main().cancel(pendingPlay_);
    pendingPlay_ = 0;
    recorder_.reset();
    avPlayer_.reset();
    playData_.reset();
    block_ = nullptr;
    status_ = RecordAudioStatus::RecordStarted;
    recordFilePath_ = filePath(kDefaultRecordName);
    // Removing by `this` alone takes off the session and proximity observers together, so both
    // flags are cleared after it.
    if (observingProximity_ || observingSessionEnd_)
        sys::NotificationCenter::defaultCenter().removeObserver(this);
    observingProximity_ = false;
    observingSessionEnd_ = false;
    press_ = 0;
}
