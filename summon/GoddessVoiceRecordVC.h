#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "account/Session.h"
#include "platform/uikit/Button.h"
#include "summon/VoiceRecordControl.h"
#include "summon/VoiceRecordDelegate.h"
#include "ui/TNBaseViewController.h"

// Where a goddess records her voice introduction: she holds the microphone, listens to the
// clip, deletes it or confirms it; confirming hands the clip's file URL and its whole seconds
// to the opener and closes the screen. A recording under one second changes nothing on screen.
// The clip is hers and the session's she recorded it in: until it is handed on, the screen
// removes its file when a newer clip replaces it, when the screen goes, and when that session
// ends (a logout or another sign-in); a confirm after that hands nothing on.
class GoddessVoiceRecordVC : public TNBaseViewController, public VoiceRecordDelegate {
public:
    using RecordCallback = std::function<void(const std::string& path, std::int64_t seconds)>;

    static constexpr const char* kHint = "按\n下\n录\n音";

    GoddessVoiceRecordVC();
    ~GoddessVoiceRecordVC() override;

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
    void observeSessionEnd();
    // Removes the clip's file unless it was handed on, and forgets the clip.
    void discardClip();

    RecordCallback recordCallback_;
    std::string audioPath_;
    std::int64_t timespan_ = 0;
    // The session the screen was opened in: its clips are handed on only while it stands.
    Session session_ = Session::current();
    // The clip in audioPath_ is the opener's now, not the screen's to remove.
    bool handedOn_ = false;
    std::shared_ptr<sys::Button> voiceInfoButton_;
    std::shared_ptr<sys::Button> deleteButton_;
    std::shared_ptr<VoiceRecordControl> voiceRecord_;
    std::shared_ptr<sys::Button> confirmBtn_;
};
