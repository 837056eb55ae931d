/*
 * Builds the voice introduction screen in code and switches it between two faces: the record
 * control, or the play, delete and confirm buttons. The record control reports a finished clip to
 * voiceRecordDidFinished(), which keeps its path and whole seconds and lets showRecording() fade
 * the faces over; confirming passes both to the callback and leaves the screen. audioPath_,
 * handedOn_ and session_ together decide who owns the clip's file, and discardClip() acts on that.
 * viewDidLoad() has to run first, since the delegate and button methods use the controls it makes.
 */
#include "summon/GoddessVoiceRecordVC.h"

#include "account/UserCenter.h"
#include "platform/foundation/File.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "summon/voice/FileUrl.h"
#include "summon/voice/QYRecordAudio.h"

SYS_REGISTER_CLASS(GoddessVoiceRecordVC, TNBaseViewController);

namespace {

constexpr double kFade = 0.5;

}  // namespace

GoddessVoiceRecordVC::GoddessVoiceRecordVC() {
    setHideNavigationBar(true);
}

GoddessVoiceRecordVC::~GoddessVoiceRecordVC() {
    discardClip();
}

void GoddessVoiceRecordVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    initializeViews();
    observeSessionEnd();
}

// Her voice stays on the phone no longer than her session: the next person signed in finds no
// clip of hers in Caches, and this screen, if it is still somewhere, has nothing to hand on.
void GoddessVoiceRecordVC::observeSessionEnd() {
    const std::weak_ptr<GoddessVoiceRecordVC> weakSelf = sys::sharedFrom(this);
    auto& center = sys::NotificationCenter::defaultCenter();
    // A sign-in is watched as well as a logout, because one person can replace another without a
    // logout between them.
    for (const char* name : {UserCenterLogoutNotification, UserCenterLoginNotification}) {
        center.addObserver(weakSelf, name, [weakSelf](const sys::Notification&) {
            const auto self = weakSelf.lock();
            // A notification that leaves the session standing keeps the clip.
            if (self && !self->session_.stands()) self->discardClip();
        });
    }
}

void GoddessVoiceRecordVC::discardClip() {
    // The path is needed for the removal, so it is cleared afterwards. It may be empty, as before
    // the first recording, and removeClip() must accept that. Resetting handedOn_ makes the next
    // clip the screen's own again.
    if (!handedOn_) VoiceRecordControl::removeClip(audioPath_);
    audioPath_.clear();
    timespan_ = 0;
    handedOn_ = false;
}

std::shared_ptr<sys::Button> GoddessVoiceRecordVC::addButton(
    sys::Rect frame, void (GoddessVoiceRecordVC::*action)()) {
    auto button = sys::Button::withType(sys::ButtonType::Custom);
    button->setFrame(frame);
    const std::weak_ptr<GoddessVoiceRecordVC> weakSelf = sys::sharedFrom(this);
    // The button sits in the screen's own view, so a strong capture would keep the screen alive
    // through its own button.
    button->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                      [weakSelf, action](sys::Control&) {
                          if (const auto self = weakSelf.lock()) ((*self).*action)();
                      });
    view()->addSubview(button);
    return button;
}

void GoddessVoiceRecordVC::initializeViews() {
    const sys::ViewPtr root = view();
    const double width = root->bounds().width();

    const auto back = addButton({0, 20, 44, 44}, &GoddessVoiceRecordVC::navback);
    back->setImage(sys::Image::named("back_black"));
    back->setImage(sys::Image::named("back_black"), sys::ControlState::Highlighted);

    auto picture = std::make_shared<sys::ImageView>(sys::Image::named("GoddessLikeStyle.png"));
    picture->setCenter({width / 2, 160});
    root->addSubview(picture);
    const sys::Rect pictureFrame = picture->frame();

    auto arrow = std::make_shared<sys::ImageView>(sys::Image::named("RecordArrow.png"));
    sys::Rect arrowFrame = arrow->frame();
    arrowFrame.origin = {pictureFrame.midX(), pictureFrame.maxY()};
    arrow->setFrame(arrowFrame);
    root->addSubview(arrow);

    auto hint = std::make_shared<sys::Label>();
    hint->setText(kHint);
    hint->setNumberOfLines(0);
    hint->setFont(sys::Font::system(14));
    hint->setBackgroundColor(sys::Color::clear());
    hint->sizeToFit();
    sys::Rect hintFrame = hint->frame();
    hintFrame.origin = {(width - hintFrame.width()) / 2,
                        arrowFrame.maxY() - 20 - hintFrame.height()};
    hint->setFrame(hintFrame);
    root->addSubview(hint);

    voiceInfoButton_ = addButton({(width - 90) / 2, pictureFrame.maxY() + 20, 90, 31},
                                 &GoddessVoiceRecordVC::playRecordAudio);
    voiceInfoButton_->setTitleColor(sys::Color::black());
    voiceInfoButton_->titleLabel()->setFont(sys::Font::system(13));
    const auto ground = sys::Image::named("yuyin.png");
    const auto stretched = ground ? ground->resizable({5, 30, 5, 5}) : nullptr;
    voiceInfoButton_->setBackgroundImage(stretched);
    voiceInfoButton_->setBackgroundImage(stretched, sys::ControlState::Highlighted);
    voiceInfoButton_->setAlpha(0);

    const sys::Rect info = voiceInfoButton_->frame();
    // Delete touches the right edge of play: in a view 320 wide, play spans x 115 to 205 and
    // delete starts at 205.
    deleteButton_ =
        addButton({info.maxX(), info.y(), 31, 31}, &GoddessVoiceRecordVC::onDeleteButtonClicked);
    deleteButton_->setImage(sys::Image::named("del_gray.png"));
    deleteButton_->setAlpha(0);

    voiceRecord_ = std::make_shared<VoiceRecordControl>(
        sys::Rect{(width - 80) / 2, arrowFrame.maxY() + 10, 80, 80});
    voiceRecord_->setDelegate(std::static_pointer_cast<VoiceRecordDelegate>(sys::sharedFrom(this)));
    root->addSubview(voiceRecord_);

    // This is the place before the first fade. With the arrow ending at y 300, the record control
    // starts at 310 and confirm at 340; showRecording(true) then lifts it to 330.
    confirmBtn_ = addButton({20, arrowFrame.maxY() + 40, width - 40, 40},
                            &GoddessVoiceRecordVC::onConfirmButtonClicked);
    confirmBtn_->setBackgroundColor(sys::Color::rgb255(251, 0, 78));
    confirmBtn_->setTitle("确定");
    confirmBtn_->setTitleColor(sys::Color::whiteColor());
    confirmBtn_->titleLabel()->setFont(sys::Font::system(16));
    confirmBtn_->setAlpha(0);
}

void GoddessVoiceRecordVC::playRecordAudio() {
    const auto path = pathOfFileUrl(audioPath_);
    QYRecordAudio::sharedInstance().play(path ? sys::readFile(*path) : std::nullopt, nullptr);
}

void GoddessVoiceRecordVC::voiceRecordDidFinished(VoiceRecordControl&, const std::string& filePath,
                                                  double time) {
    // The clip it replaces is nobody's now.
    if (filePath != audioPath_) discardClip();
    audioPath_ = filePath;
    // The cast cuts the fraction: 7.8 seconds become 7, and 0.9 becomes 0.
    timespan_ = static_cast<std::int64_t>(time);
    // Too short a clip stays in audioPath_ unseen, so that the next one or the screen's end can
    // still remove its file.
    if (timespan_ <= 0) return;
    voiceInfoButton_->setTitle(std::to_string(timespan_) + "\"");
    showRecording(true);
}

// Deleting changes the look alone; the path and the file stay until discardClip() runs.
void GoddessVoiceRecordVC::onDeleteButtonClicked() {
    showRecording(false);
}

void GoddessVoiceRecordVC::showRecording(bool recorded) {
    const std::weak_ptr<GoddessVoiceRecordVC> weakSelf = sys::sharedFrom(this);
    sys::Animation::animate(kFade, [weakSelf, recorded] {
        const auto self = weakSelf.lock();
        if (!self) return;
        const double shown = recorded ? 1 : 0;
        self->deleteButton_->setAlpha(shown);
        self->voiceInfoButton_->setAlpha(shown);
        self->voiceRecord_->setAlpha(1 - shown);
        self->confirmBtn_->setAlpha(shown);
        // Recorded: the confirm button rises by the record control; otherwise it leaves the view.
        sys::Rect frame = self->confirmBtn_->frame();
        frame.origin.y =
            recorded ? self->voiceRecord_->frame().y() + 20 : self->view()->bounds().height();
        self->confirmBtn_->setFrame(frame);
    });
}

void GoddessVoiceRecordVC::onConfirmButtonClicked() {
    // navback() may release the last other reference to the screen, and this method must finish on
    // a living object.
    const auto keepAlive = shared_from_this();
    if (recordCallback_ && !audioPath_.empty() && session_.stands()) {
        // The flag comes before the call, so a discardClip() set off by the callback leaves the
        // handed-on file in place.
        handedOn_ = true;
        recordCallback_(audioPath_, timespan_);
    }
    navback();
}
