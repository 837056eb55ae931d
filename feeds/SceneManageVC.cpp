/*
 * Runs the editor in which a scene gets a text comment, a voice clip or both, and is then
 * published. Loading builds the views and requests the scene; the reply replaces model_, and
 * refreshView fills the views from it. From then on the clip bar and the record button take turns,
 * depending on whether there is a clip. Confirming checks the input and posts a form, and saved
 * opens the new scene's detail. Handlers that run later are wrapped by whileAlive or ReplyScope,
 * which tie them to this controller or its session.
 */
#include "feeds/SceneManageVC.h"

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "feeds/SceneEditModelItem.h"
#include "goods/catalogue/GoodsItem.h"
#include "platform/foundation/File.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextRange.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "summon/voice/QYDownloadRecord.h"
#include "summon/voice/QYRecordAudio.h"
#include "summon/voice/QYRecordButton.h"
#include "ui/GlobalConfig.h"
#include "ui/WhileAlive.h"

SYS_REGISTER_CLASS(SceneManageVC, CommonRecordVC);

namespace {

// The frames below subtract 24 from the width, twice this margin, so a change here has to be made
// there too.
constexpr double kEditorMargin = 12;
const sys::Color kEditorAccent = sys::Color::rgb255(255, 100, 165);

std::shared_ptr<sys::Label> editorLabel(sys::Rect frame, double size, sys::Color colour) {
    auto label = std::make_shared<sys::Label>(frame);
    label->setFont(sys::Font::system(size));
    label->setTextColor(colour);
    return label;
}

std::shared_ptr<sys::Button> editorButton(sys::Rect frame, const char* title, sys::Color colour) {
    auto button = std::make_shared<sys::Button>(frame);
    button->setTitle(std::string(title));
    button->setTitleColor(colour);
    button->titleLabel()->setFont(sys::Font::system(15));
    return button;
}

}  // namespace

SceneManageVC::SceneManageVC() {
    // The editor carries its own top bar with the back and confirm buttons.
    setHideNavigationBar(true);
}

void SceneManageVC::viewDidLoad() {
    CommonRecordVC::viewDidLoad();
    // An item set before loading is kept. Otherwise an empty one is made, because requestData
    // reads the goods id from model_ right away.
    if (!model_) model_ = std::make_shared<SceneEditModelItem>();
    view()->setFrame(sys::Screen::main().bounds());
    view()->setBackgroundColor(sys::Color::white(1));
    buildView();
    // Taken once the views exist and before the keyboard is observed, so it is the resting place
    // that the hide handler restores.
    originalY_ = desView_->frame().origin.y;
    // The reply's refreshView uses the record button, which is only created next, so the reply
    // must not be handled before this method gets there.
    requestData();
    createRecordButton();
    createRecordVoiceView();
    desTextView_->layer().borderWidth = 1;
    desTextView_->layer().borderColor = sys::Color::rgb255(150, 150, 150);
    observeKeyboard();
}

void SceneManageVC::buildView() {
    const double width = view()->bounds().size.width;
    // Turns a method of this class into a button handler. The handler holds the controller weakly:
    // the controller owns the views and they own their handlers, so a strong pointer would keep
    // the whole group alive.
    const auto tap = [this](void (SceneManageVC::*handler)()) {
        return whileAlive<SceneManageVC>(
            weak_from_this(), [handler](SceneManageVC& self, sys::Control&) { (self.*handler)(); });
    };
    auto bar = std::make_shared<sys::View>(sys::Rect{0, 0, width, 64});
    bar->setBackgroundColor(sys::Color::white(0.97));
    view()->addSubview(bar);
    auto back = editorButton({4, 20, 60, 44}, "返回", sys::Color::black());
    back->addTarget(weak_from_this(), sys::ControlEvent::TouchUpInside,
                    tap(&SceneManageVC::onClickBackButton));
    bar->addSubview(back);
    // Leaves 70 points free on either side, so the title is centred on the screen and clear of
    // both buttons. At a width of 320 it is 180 wide.
    auto title = editorLabel({70, 20, width - 140, 44}, 17, sys::Color::black());
    title->setText("发布场景");
    title->setTextAlignment(sys::TextAlignment::Center);
    bar->addSubview(title);
    // Mirrors the back button: 60 wide, ending 4 points from the right edge.
    confirmButton_ = editorButton({width - 64, 20, 60, 44}, "确定", kEditorAccent);
    confirmButton_->addTarget(weak_from_this(), sys::ControlEvent::TouchUpInside,
                              tap(&SceneManageVC::onClickConfirmButton));
    bar->addSubview(confirmButton_);

    clotingImageView_ = std::make_shared<sys::ImageView>(sys::Rect{kEditorMargin, 76, 100, 100});
    clotingImageView_->setContentMode(sys::ContentMode::ScaleAspectFill);
    // Aspect fill lets a picture that is not square run over its 100 by 100 frame, so the overflow
    // is cut off.
    clotingImageView_->setClipsToBounds(true);
    view()->addSubview(clotingImageView_);
    // Starts right of the picture and ends 12 points before the edge: at a width of 320 it is 184
    // wide and stops at 308.
    desTextLabel_ = editorLabel({124, 78, width - 136, 44}, 14, sys::Color::black());
    desTextLabel_->setNumberOfLines(2);
    view()->addSubview(desTextLabel_);
    priceLabel_ = editorLabel({124, 130, 140, 22}, 16, kEditorAccent);
    view()->addSubview(priceLabel_);

    desView_ = std::make_shared<sys::View>(sys::Rect{kEditorMargin, 190, width - 24, 110});
    desView_->setBackgroundColor(sys::Color::white(1));
    view()->addSubview(desView_);
    // Uses bounds, not frame, because the text view lies inside desView_ and needs an origin of
    // zero. It then moves along when the keyboard shifts desView_.
    desTextView_ = std::make_shared<sys::TextView>(desView_->bounds());
    desTextView_->setFont(sys::Font::system(14));
    // shared_from_this needs a controller already held by a shared pointer, so the views cannot be
    // built in the constructor.
    desTextView_->setDelegate(std::static_pointer_cast<SceneManageVC>(shared_from_this()));
    desView_->addSubview(desTextView_);

    recordPlayView_ = std::make_shared<sys::View>(sys::Rect{kEditorMargin, 312, width - 24, 44});
    // Hidden until showClip is called, for a clip from the loaded scene or for a new recording.
    recordPlayView_->setHidden(true);
    view()->addSubview(recordPlayView_);
    auto play = editorButton({0, 0, 90, 44}, "▶ 播放", kEditorAccent);
    play->addTarget(weak_from_this(), sys::ControlEvent::TouchUpInside,
                    tap(&SceneManageVC::onClickPlayButton));
    recordPlayView_->addSubview(play);
    recordTimeLabel_ = editorLabel({96, 12, 60, 20}, 14, sys::Color::white(0.4));
    recordPlayView_->addSubview(recordTimeLabel_);
    activityView_ = std::make_shared<sys::ActivityIndicatorView>(sys::Rect{160, 12, 20, 20});
    recordPlayView_->addSubview(activityView_);
    // Placed within the bar, whose width is the screen's less 24: at 320 the bar is 296 wide and
    // the button spans 236 to 296.
    auto remove = editorButton({width - 24 - 60, 0, 60, 44}, "删除", sys::Color::white(0.3));
    remove->addTarget(weak_from_this(), sys::ControlEvent::TouchUpInside,
                      tap(&SceneManageVC::onClickDelButton));
    recordPlayView_->addSubview(remove);
}

void SceneManageVC::observeKeyboard() {
    auto& center = sys::NotificationCenter::defaultCenter();
    // The observer is passed as a ViewController pointer in both registrations. Removing it should
    // use the same pointer type, since another base of this object can have another address.
    center.addObserver(
        static_cast<const sys::ViewController*>(this), sys::kKeyboardWillShowNotification,
        whileAlive<SceneManageVC>(
            weak_from_this(), [](SceneManageVC& self, const sys::Notification& note) {
                const sys::Rect keyboard =
                    sys::Keyboard::rectFromValue(note.userInfo[sys::kKeyboardFrameEndUserInfoKey]);
                const double duration =
                    note.userInfo[sys::kKeyboardAnimationDurationUserInfoKey].asDouble();
                // The animation captures the view itself and a copy of the keyboard's frame, so
                // its block does not touch the controller.
                sys::Animation::animate(duration, [desView = self.desView_, keyboard] {
                    sys::Rect frame = desView->frame();
                    // Puts the bottom of the comment box on the top of the keyboard. With a screen
                    // 568 high, a keyboard of 216 and the box of 110, y becomes 242.
                    frame.origin.y = sys::Screen::main().bounds().size.height -
                                     keyboard.size.height - frame.size.height;
                    desView->setFrame(frame);
                });
            }));
    center.addObserver(
        static_cast<const sys::ViewController*>(this), sys::kKeyboardWillHideNotification,
        whileAlive<SceneManageVC>(
            weak_from_this(), [](SceneManageVC& self, const sys::Notification& note) {
                const double duration =
                    note.userInfo[sys::kKeyboardAnimationDurationUserInfoKey].asDouble();
                // The resting position is copied in, so the box returns to where it was laid out,
                // however often the keyboard changed size in between.
                sys::Animation::animate(duration, [desView = self.desView_, y = self.originalY_] {
                    sys::Rect frame = desView->frame();
                    frame.origin.y = y;
                    desView->setFrame(frame);
                });
            }));
}

std::string SceneManageVC::getSceneDescription() const {
    const std::string& text = desTextView_->text();
    // The hint sits in the text view as ordinary text, so it has to be told apart here. Without
    // this, an untouched editor would count as having a comment.
    return text == kCommentHint ? std::string() : text;
}

std::optional<sys::Data> SceneManageVC::getLocalRecord() const {
    // With no recording there is no name and the result is empty; otherwise it is whatever reading
    // the file gives.
    const auto name = getLocalRecordFilePath();
    if (!name) return std::nullopt;
    return sys::readFile(QYRecordAudio::filePath(*name));
}

void SceneManageVC::requestData() {
    // Both the success and the failure handler end the loading state that starts here.
    startloading();
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kInfoPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary(
            {{"gid", GlobalConfig::convertToString(sys::Value(model_->goods()->gid()))},
             {"token", UserCenter::currentUserAccessToken()}}),
        shared_from_this(),
        ReplyScope<SceneManageVC>(this).whileOwned([](SceneManageVC& self,
                                                      const std::shared_ptr<RequestOperation>&,
                                                      const sys::Value& reply) {
            self.endLoading();
            // Parsed into a fresh item that then replaces the old one, so no field of the earlier
            // item mixes with the reply.
            auto loaded = std::make_shared<SceneEditModelItem>();
            loaded->parseData(
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data"));
            self.model_ = std::move(loaded);
            self.refreshView();
        }),
        ReplyScope<SceneManageVC>(this).whileOwned([](SceneManageVC& self,
                                                      const std::shared_ptr<RequestOperation>&,
                                                      const sys::Error& error) {
            self.endLoading();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        }));
}

void SceneManageVC::refreshView() {
    const SceneEditModelItem& scene = *model_;
    desTextView_->setText(scene.describeContent().empty() ? std::string(kCommentHint)
                                                          : scene.describeContent());
    // A picture held by the item itself wins over the goods picture, which has to be loaded from
    // its address.
    if (scene.streenSnapImage()) {
        clotingImageView_->setImage(scene.streenSnapImage());
    } else {
        sys::setImageWithURL(clotingImageView_, scene.goods()->img(),
                             sys::Image::named("placeHolder_image_01"));
    }
    desTextLabel_->setText(scene.goods()->title());
    const std::string& price = scene.goods()->price();
    // An empty price leaves the label blank instead of showing a lone currency sign.
    priceLabel_->setText(price.empty() ? std::string() : "￥" + price);
    activityView_->setHidden(true);
    // A valid voice address means the scene already has a clip. The record flag is set with it,
    // which lets onClickConfirmButton accept the scene without a comment.
    if (GlobalConfig::isValidateUrl(sys::Value(scene.voiceUrl()))) {
        setIsRecord(true);
        setRecordTime(std::to_string(scene.voiceTime()));
        showClip(std::to_string(scene.voiceTime()));
    } else {
        setIsRecord(false);
        showRecordButton();
    }
}

// Counterpart of showRecordButton: each shows one of the clip bar and the record button and hides
// the other, so calling either leaves exactly one visible. The seconds get an inch mark, so "15"
// reads 15".
void SceneManageVC::showClip(const std::string& seconds) {
    recordTimeLabel_->setText(seconds + "\"");
    recordPlayView_->setHidden(false);
    recordButton()->setHidden(true);
}

void SceneManageVC::showRecordButton() {
    recordPlayView_->setHidden(true);
    recordButton()->setHidden(false);
}

bool SceneManageVC::stopRecord() {
    // The bar appears only if the base class reports success; a missing length shows as 0. The
    // result is true either way, so it does not tell callers whether a clip was made.
    if (CommonRecordVC::stopRecord()) showClip(recordTime().value_or("0"));
    return true;
}

void SceneManageVC::onClickPlayButton() {
    // The scene's own clip comes first. Without a valid address, the local recording is played if
    // there is one, and otherwise the tap does nothing.
    const std::string url = model_->voiceUrl();
    if (!GlobalConfig::isValidateUrl(sys::Value(url))) {
        if (const auto name = getLocalRecordFilePath()) playRecordWithFileName(*name);
        return;
    }
    activityView_->setHidden(false);
    activityView_->startAnimating();
    const ReplyScope<SceneManageVC> scope(this);
    // A clip that arrives after its session ended answers no clip: it plays nothing to the
    // next person, and the spinner stops all the same.
    auto play = [scope](const std::optional<sys::Data>& data) {
        if (const auto self = scope.owner()) self->playRecordWithData(data);
    };
    // The target path is derived from the address, so the same clip maps to the same cache file.
    QYDownloadRecord::downloadRecord(
        url, QYRecordAudio::cacheAudioPath(url),
        scope.whileOwned([play = std::move(play)](SceneManageVC& self, bool success,
                                                  const std::optional<sys::Data>& data) {
            // The spinner goes before success is looked at, so a failed download ends it too,
            // without playing.
            self.activityView_->stopAnimating();
            self.activityView_->setHidden(true);
            if (success) play(data);
        }));
}

void SceneManageVC::onClickDelButton() {
    showRecordButton();
    // Clearing the address makes onClickPlayButton turn to a local recording, and clearing the
    // flag makes onClickConfirmButton ask for a comment or a new clip. Nothing is sent to the
    // service here.
    model_->setVoiceUrl("");
    setIsRecord(false);
    if (const auto name = getLocalRecordFilePath()) deleteRecordWithFilePath(*name);
}

void SceneManageVC::textViewDidBeginEditing(sys::TextView& textView) {
    // Only the exact hint is cleared; a real comment stays for further editing.
    if (textView.text() == kCommentHint) textView.setText("");
}

// A comment of up to 60 characters takes any change, even one past 60; a longer one only
// gives up one character at a time.
bool SceneManageVC::textViewShouldChangeTextInRange(sys::TextView& textView, sys::TextRange range,
                                                    const std::string& replacement) {
    if (replacement == "\n") textView.resignFirstResponder();
    // Length is counted in UTF-16 units, so many emoji count as two. The test looks at the text
    // before the change: at 60 units a paste of 10 still goes in and gives 70, after which only
    // changes to a range of one unit pass.
    if (sys::TextRange::utf16Length(textView.text()) <= kMaximumLength || range.length == 1)
        return true;
    GlobalConfig::showAlertViewWithMessage("输入字数超过限制", 20);
    return false;
}

void SceneManageVC::onClickConfirmButton() {
    const std::string comment = getSceneDescription();
    // Either a comment or a clip is enough; only a scene with neither is turned away.
    if (comment.empty() && !isRecord()) {
        GlobalConfig::alert("请录入语音或添加描述");
        return;
    }
    // An empty comment passes here because the check above has made sure of a clip. A comment that
    // is too short is refused even when there is a clip.
    if (!comment.empty() && sys::TextRange::utf16Length(comment) < kMinimumLength) {
        GlobalConfig::showAlertViewWithMessage("输入字数最少为10字", 0);
        return;
    }
    const std::string url = postUrl();
    // Stops before the loading state starts, since without an address no reply would come to end
    // it.
    if (url.empty()) return;
    startloading();
    HttpRequestEngine::sharedInstance().makeRequestOfFilePostFromUrl(
        url, sys::Value(std::make_shared<sys::Dictionary>(postArgument())),
        ReplyScope<SceneManageVC>(this).whileOwned(
            [](SceneManageVC& self, sys::MultipartFormData& form) {
                self.filePostWithFormData(form);
            }),
        ReplyScope<SceneManageVC>(this).whileOwned(
            [](SceneManageVC& self, const std::shared_ptr<RequestOperation>&,
               const sys::Value& reply) { self.saved(reply); }),
        ReplyScope<SceneManageVC>(this).whileOwned([](SceneManageVC& self,
                                                      const std::shared_ptr<RequestOperation>&,
                                                      const sys::Error& error) {
            self.endLoading();
            // An error without text ends the loading state silently instead of showing an empty
            // alert.
            if (!error.domain.empty()) GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        }));
}

// A reply without a usable "data" says so; one whose data names no scene shows nothing more
// (the service may have kept the scene: asking him to retry would publish it twice).
void SceneManageVC::saved(const sys::Value& reply) {
    // Comes before the checks, so each way out of this method leaves the loading state ended.
    endLoading();
    const sys::Value& data = reply["data"];
    // Covers a missing "data", one of another type and an empty dictionary alike.
    if (!data.isDictionary() || data.count() == 0) {
        GlobalConfig::showAlertViewWithMessage("请求失败，请重试", 0);
        return;
    }
    const std::string sid = TNDataWrapper::dataWrapperWithObject(data).getStringForKey("sid");
    if (sid.empty()) return;
    auto detail = sys::ViewController::make<SceneDetailOfGoddessVC>();
    detail->setSid(sid);
    detail->setPopToRoot(true);
    AppDelegate::pushOnRootNavigator(detail);
}

void SceneManageVC::onClickBackButton() {
    // Closes the keyboard before the question appears, so the two do not share the screen.
    view()->endEditing(true);
    showAlertViewWithTitle("", "确认放弃当前页面操作？", "取消",
                           whileAlive<SceneManageVC>(weak_from_this(),
                                                     [](SceneManageVC& self, std::int64_t index) {
                                                         // Only answer 1 leaves the editor; with another
                                                         // answer the page and its input stay as they are.
                                                         if (index != 1) return;
                                                         // Naming the base class calls its version directly,
                                                         // so an override of onRightSwipe further down is not
                                                         // run.
                                                         self.TNBaseViewController::onRightSwipe();
                                                         self.view()->endEditing(true);
                                                     }),
                           "确定");
}
