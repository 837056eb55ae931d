#include "summon/voice/RecordManager.h"

#include <cstdio>

#include "account/UserCenter.h"
#include "platform/foundation/File.h"
#include "platform/foundation/RunLoop.h"
#include "summon/voice/QYRecordAudio.h"
#include "ui/GlobalConfig.h"

namespace {

std::string wholeSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", seconds);
    return text;
}

}  // namespace

std::string RecordManager::createRecordFilePath() {
    recordDate_ = wholeSeconds(sys::RunLoop::main().date().secondsSince1970);
    return getLocalRecordFilePath().value();
}

std::optional<std::string> RecordManager::getLocalRecordFilePath() const {
    if (!recordDate_) return std::nullopt;
    return GlobalConfig::recordFileNameWithDate(*recordDate_, UserCenter::currentUserID());
}

void RecordManager::startRecord() {
    const auto path = QYRecordAudio::filePath(createRecordFilePath());
    QYRecordAudio::sharedInstance().startRecordWithFilePath(
        path, [weak = weak_from_this()](RecordAudioStatus status) {
            const auto self = weak.lock();
            if (self && self->block_) self->block_(status);
        });
}

bool RecordManager::stopRecord() {
    QYRecordAudio& audio = QYRecordAudio::sharedInstance();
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
    QYRecordAudio::sharedInstance().deleteRecord();
}

void RecordManager::playRecordWithFileName(const std::string& name, RecordAudioBlock block) {
    playRecordWithData(sys::readFile(QYRecordAudio::filePath(name)), std::move(block));
}

void RecordManager::playRecordWithData(const std::optional<sys::Data>& data,
                                       RecordAudioBlock block) {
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
