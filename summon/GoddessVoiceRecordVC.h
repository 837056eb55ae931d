#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/Button.h"
#include "summon/VoiceRecordControl.h"
#include "summon/VoiceRecordDelegate.h"
#include "ui/TNBaseViewController.h"

// Where a goddess records her voice introduction: she holds the microphone, listens to the
// clip, deletes it or confirms it; confirming hands the clip's file URL and its whole seconds
// to the opener and closes the screen. A recording under one second changes nothing on screen.
class GoddessVoiceRecordVC : public TNBaseViewController, public VoiceRecordDelegate {
public:
    using RecordCallback = std::function<void(const std::string& path, std::int64_t seconds)>;

    static constexpr const char* kHint = "按\n下\n录\n音";

    GoddessVoiceRecordVC();

    const RecordCallback& recordCallback() const { return recordCallback_; }
    void setRecordCallback(RecordCallback callback) { recordCallback_ = std::move(callback); }
    const std::string& audioPath() const { return audioPath_; }
    std::int64_t timespan() const { return timespan_; }

    const std::shared_ptr<sys::Button>& voiceInfoButton() const { return voiceInfoButton_; }
    const std::shared_ptr<sys::Button>& deleteButton() const { return deleteButton_; }
    const std::shared_ptr<VoiceRecordControl>& voiceRecord() const { return voiceRecord_; }
    const std::shared_ptr<sys::Button>& confirmBtn() const { return confirmBtn_; }

    void viewDidLoad() override;

    void playRecordAudio();
    void onDeleteButtonClicked();
    void onConfirmButtonClicked();

    void voiceRecordDidFinished(VoiceRecordControl& control, const std::string& filePath,
                                double time) override;
    void voiceRecordDidCancel(VoiceRecordControl& control) override { (void)control; }

private:
    void initializeViews();
    // Play, delete and confirm shown with the record control hidden, or the other way round.
    void showRecording(bool recorded);
    std::shared_ptr<sys::Button> addButton(sys::Rect frame, void (GoddessVoiceRecordVC::*action)());

    RecordCallback recordCallback_;
    std::string audioPath_;
    std::int64_t timespan_ = 0;
    std::shared_ptr<sys::Button> voiceInfoButton_;
    std::shared_ptr<sys::Button> deleteButton_;
    std::shared_ptr<VoiceRecordControl> voiceRecord_;
    std::shared_ptr<sys::Button> confirmBtn_;
};
