/*
 * Runs one user's recordings through the shared recorder and tells its own apart from those of
 * others. Starting a recording fixes the date that names the file, asks the recorder to begin and
 * keeps a weak reference to it once it has started. The presses_ counter links a start to its
 * press: every start, stop or cancel raises it, so a late answer carries an outdated number.
 */
#include "summon/voice/RecordManager.h"

#include <cstdio>

#include "account/UserCenter.h"
#include "platform/foundation/File.h"
#include "platform/foundation/RunLoop.h"
#include "summon/voice/QYRecordAudio.h"
#include "ui/GlobalConfig.h"

namespace {

// Rounds to the nearest whole second instead of cutting off: 1.4 gives "1" and 1.6 gives "2".
std::string wholeSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", seconds);
    return text;
}

}  // namespace

std::string RecordManager::createRecordFilePath() {
    // The date must be set before the name is asked for, otherwise value() would throw on an empty
    // optional.
    recordDate_ = wholeSeconds(sys::RunLoop::main().date().secondsSince1970);
    return getLocalRecordFilePath().value();
}

std::optional<std::string> RecordManager::getLocalRecordFilePath() const {
    if (!recordDate_) return std::nullopt;
    return GlobalConfig::recordFileNameWithDate(*recordDate_, UserCenter::currentUserID());
}

RecordManager::~RecordManager() {
    cancelOwnRecording();
}

void RecordManager::startRecord() {
    const auto path = QYRecordAudio::filePath(createRecordFilePath());
    // The number is taken before the request goes out. If this start makes it 1 and a stop raises
    // it to 2, an answer arriving later still carries 1 and is discarded.
    const std::uint64_t press = ++presses_;
    QYRecordAudio::sharedInstance().startRecordWithFilePath(
        path, [weak = weak_from_this(), press](RecordAudioStatus status) {
            QYRecordAudio& audio = QYRecordAudio::sharedInstance();
            const auto self = weak.lock();
            if (status == RecordAudioStatus::RecordStarted) {
                // The microphone answered after the press ended or the manager went: nobody
                // holds this recording.
                if (!self || self->presses_ != press) {
                    audio.deleteRecord();
                    return;
                }
                self->recorder_ = audio.recorder();
            }
            // Other statuses are not checked against the press, so the stop that follows
            // stopRecord() still reaches the block. The block is read at this moment, so one set
            // after the start is heard too.
            if (self && self->block_) self->block_(status);
        });
}

bool RecordManager::isRecording() const {
    const auto recorder = recorder_.lock();
    // A recorder that is alive but no longer the shared one does not count, so another owner's
    // newer recording is not taken for this manager's.
    return recorder && recorder == QYRecordAudio::sharedInstance().recorder();
}

void RecordManager::cancelOwnRecording() {
    // Raised even when nothing is running yet, so that a start still waiting for its answer is
    // dropped.
    ++presses_;
    if (isRecording()) QYRecordAudio::sharedInstance().deleteRecord();
}

bool RecordManager::stopRecord() {
    ++presses_;
    QYRecordAudio& audio = QYRecordAudio::sharedInstance();
    // A recording of 0.9 s ends here with recordTime_ and isRecord_ unchanged.
    if (audio.getAudioTime() < 1.0) {
        GlobalConfig::showAlertViewWithMessage(kTooShortMessage, 0);
        audio.stopRecord();
        return false;
    }
    recordTime_ = wholeSeconds(audio.getAudioTime());
    audio.stopRecord();
    isRecord_ = true;
    return true;
}

void RecordManager::cancleRecord() {
    ++presses_;
    // Deletes the shared recorder's recording without asking who started it, unlike
    // cancelOwnRecording().
    QYRecordAudio::sharedInstance().deleteRecord();
}

void RecordManager::playRecordWithFileName(const std::string& name, RecordAudioBlock block) {
    playRecordWithData(sys::readFile(QYRecordAudio::filePath(name)), std::move(block));
}

void RecordManager::playRecordWithData(const std::optional<sys::Data>& data,
                                       RecordAudioBlock block) {
    // The block is not called for missing or empty data, so a caller must not wait for a
    // PlayStopped.
    if (!data || data->empty()) return;
    QYRecordAudio::sharedInstance().play(data, std::move(block));
}

void RecordManager::stopPlayRecord() {
    QYRecordAudio::sharedInstance().stopPlay();
}

void RecordManager::deleteRecordWithFilePath(const std::string& name) {
    isRecord_ = false;
    sys::removeFile(QYRecordAudio::filePath(name));
}
