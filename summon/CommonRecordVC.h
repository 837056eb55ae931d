#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/UserInfo.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"
#include "summon/voice/QYRecordButton.h"
#include "summon/voice/QYRecordView.h"
#include "summon/voice/RecordAudioStatus.h"
#include "summon/voice/RecordManager.h"
#include "ui/TNBaseViewController.h"

// The base of screens that record one clip with the hold-to-record button: the file is named
// after the moment the recording starts and the signed-in user, kept only when it lasts a
// second or more, and can be played and deleted. Subclasses build their screen with
// createRecordButton() and createRecordVoiceView().
class CommonRecordVC : public TNBaseViewController {
public:
    static sys::Rect recordViewFrame() { return {90, 20, 140, 140}; }

    CommonRecordVC();

    void viewDidLoad() override;

    const std::shared_ptr<UserInfo>& user() const { return user_; }
    const std::shared_ptr<QYRecordButton>& recordButton() const { return recordButton_; }
    const std::shared_ptr<QYRecordView>& recordView() const { return recordView_; }
    sys::Point recordViewCenter() const { return recordViewCenter_; }
    // Seconds since 1970 ("%.0f") when the last recording started.
    const std::optional<std::string>& recordDate() const { return records_->recordDate(); }
    // Whole seconds of the last kept recording.
    const std::optional<std::string>& recordTime() const { return records_->recordTime(); }
    bool isRecord() const { return records_->isRecord(); }
    void setIsRecord(bool kept) { records_->setIsRecord(kept); }
    void setRecordTime(std::optional<std::string> seconds) {
        records_->setRecordTime(std::move(seconds));
    }

    // The button at recordButtonFrame(): codes 0, 1, 2 start, stop and cancel a recording.
    void createRecordButton();
    // A 72-point button centred at the bottom of the view, 4 points above its edge.
    virtual sys::Rect recordButtonFrame();
    // The overlay shown while recording, centred on the view.
    void createRecordVoiceView();
    void setVoiceViewCenter(sys::Point center) { recordViewCenter_ = center; }

    void startRecord();
    // Below one second: the toast, NO (the short file stays). Otherwise the time kept, YES.
    virtual bool stopRecord();
    // Stops the recording and deletes its file.
    void cancleRecord();

    // Sets recordDate to now and answers the record file's name for it.
    std::string createRecordFilePath();
    // The record file's name of the last recording started; none before any.
    std::optional<std::string> getLocalRecordFilePath() const;

    // Plays <Caches>/<name>.caf when it holds at least one byte.
    void playRecordWithFileName(const std::string& name);
    void playRecordWithData(const std::optional<sys::Data>& data);
    void stopPlayRecord();
    // isRecord NO, and <Caches>/<name>.caf removed.
    void deleteRecordWithFilePath(const std::string& name);

    // Hears the statuses of the clips this screen plays; nothing in the base.
    virtual void RecordStatus(RecordAudioStatus status) { (void)status; }

private:
    void recordStatusChanged(RecordAudioStatus status);
    RecordAudioBlock playbackListener();

    std::shared_ptr<RecordManager> records_ = std::make_shared<RecordManager>();
    std::shared_ptr<UserInfo> user_;
    std::shared_ptr<QYRecordButton> recordButton_;
    std::shared_ptr<QYRecordView> recordView_;
    sys::Point recordViewCenter_;
};
