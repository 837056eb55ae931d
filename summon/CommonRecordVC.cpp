/*
 * Connects the record button, the recording overlay and a RecordManager, which does the actual
 * recording, playback and file work. A press code from the button becomes a start, stop or cancel
 * on the manager, and the manager's status comes back through a block that shows or removes the
 * overlay. Playback statuses take a separate path, to the virtual RecordStatus(). Callbacks hold
 * the controller weakly, so a late one finds nothing to do once the screen is gone.
 */
#include "summon/CommonRecordVC.h"

#include "account/UserCenter.h"
#include "platform/uikit/ClassRegistry.h"
#include "summon/voice/QYRecordAudio.h"

SYS_REGISTER_CLASS(CommonRecordVC, TNBaseViewController);

CommonRecordVC::CommonRecordVC() = default;

void CommonRecordVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    // Read once per load of the view; user() is null before that.
    user_ = UserCenter::sharedInstance().currentUserInfo();
}

void CommonRecordVC::createRecordButton() {
    // The controller owns the button and the button owns this callback, so a strong pointer here
    // would be a cycle.
    const std::weak_ptr<CommonRecordVC> weakSelf = sys::sharedFrom(this);
    recordButton_ =
        std::make_shared<QYRecordButton>(recordButtonFrame(), [weakSelf](std::int64_t code) {
            const auto self = weakSelf.lock();
            if (!self) return;
            switch (code) {
                case 0:
                    self->startRecord();
                    break;
                case 1:
                    // Virtual, so a subclass's override also handles the release of the button;
                    // the result is dropped here.
                    self->stopRecord();
                    break;
                case 2:
                    self->cancleRecord();
                    break;
                default:
                    break;
            }
        });
    view()->addSubview(recordButton_);
}

sys::Rect CommonRecordVC::recordButtonFrame() {
    const sys::Rect frame = view()->frame();
    // In a view 320 by 568 with a 72-point button this gives x 124 and y 492, so the button ends
    // at 564.
    return {(frame.width() - QYRecordButton::kSide) / 2, frame.height() - 76, QYRecordButton::kSide,
            QYRecordButton::kSide};
}

void CommonRecordVC::createRecordVoiceView() {
    recordView_ = std::make_shared<QYRecordView>(recordViewFrame());
    // Overwrites the stored centre, so setVoiceViewCenter() has to be called after this. The
    // overlay itself joins the view when a recording starts.
    recordViewCenter_ = view()->center();
}

void CommonRecordVC::startRecord() {
    const std::weak_ptr<CommonRecordVC> weakSelf = sys::sharedFrom(this);
    // Set before the recording starts, so that the started status already finds its listener.
    records_->setBlock([weakSelf](RecordAudioStatus status) {
        if (const auto self = weakSelf.lock()) self->recordStatusChanged(status);
    });
    records_->startRecord();
}

void CommonRecordVC::recordStatusChanged(RecordAudioStatus status) {
    // A screen that never made the overlay still records, just without any display.
    if (!recordView_) return;
    if (status == RecordAudioStatus::RecordStarted) {
        recordView_->setRecorder(QYRecordAudio::sharedInstance().recorder());
        recordView_->recordButtonTouchDown();
        recordView_->setCenter(recordViewCenter_);
        view()->addSubview(recordView_);
        view()->bringSubviewToFront(recordView_.get());
    } else if (status == RecordAudioStatus::RecordStopped) {
        recordView_->recordButtonTouchUpInside();
        recordView_->removeFromSuperview();
    }
}

bool CommonRecordVC::stopRecord() {
    return records_->stopRecord();
}

void CommonRecordVC::cancleRecord() {
    records_->cancleRecord();
}

std::string CommonRecordVC::createRecordFilePath() {
    return records_->createRecordFilePath();
}

std::optional<std::string> CommonRecordVC::getLocalRecordFilePath() const {
    return records_->getLocalRecordFilePath();
}

RecordAudioBlock CommonRecordVC::playbackListener() {
    const std::weak_ptr<CommonRecordVC> weakSelf = sys::sharedFrom(this);
    return [weakSelf](RecordAudioStatus status) {
        // Resolved at call time, so the subclass's override hears the status.
        if (const auto self = weakSelf.lock()) self->RecordStatus(status);
    };
}

void CommonRecordVC::playRecordWithFileName(const std::string& name) {
    records_->playRecordWithFileName(name, playbackListener());
}

void CommonRecordVC::playRecordWithData(const std::optional<sys::Data>& data) {
    records_->playRecordWithData(data, playbackListener());
}

void CommonRecordVC::stopPlayRecord() {
    records_->stopPlayRecord();
}

void CommonRecordVC::deleteRecordWithFilePath(const std::string& name) {
    records_->deleteRecordWithFilePath(name);
}
