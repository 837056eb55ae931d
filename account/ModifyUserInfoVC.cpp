/*
 * Builds the avatar, nickname and gender form, fills it from the signed-in user's record and sends
 * it as one signed multipart upload. viewDidLoad builds the views before it loads the data, since
 * the data step writes into them. Picked and downloaded pictures both end up in image_, and a
 * gender from the record or the sheet goes through chooseGender, so the confirm step reads its
 * input from one place. A reply that UserCenter accepts leads to saved(), which pushes the next
 * screen; a refused reply or an error leaves the form open for another attempt.
 */
#include "account/ModifyUserInfoVC.h"

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/SignInLook.h"
#include "account/UserCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/Analytics.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "shell/HttpRequestEngine.h"
#include "shell/XAuthSign.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingHud_Add.h"
#include "ui/NSMutableDictionary_Shortcuts.h"
#include "ui/NSString_ImageAdjust.h"
#include "ui/TNActionSheet.h"
#include "ui/TNButtonItem.h"

SYS_REGISTER_CLASS(ModifyUserInfoVC, TNBaseViewController);

namespace {

constexpr double kJpegQuality = 0.7;

// The fixed width of 40 is part of the row layout: both rows subtract it and a gap of 10 to size
// their control. In a row 280 wide the control is 230 wide and starts at x 50.
std::shared_ptr<sys::Label> rowLabel(const char* text, double height) {
    auto label = std::make_shared<sys::Label>(sys::Rect{0, 0, 40, height});
    label->setTextColor(sys::Color::whiteColor());
    label->setBackgroundColor(sys::Color::clear());
    label->setFont(sys::Font::system(16));
    label->setTextAlignment(sys::TextAlignment::Center);
    label->setText(text);
    return label;
}

// Reads the row's bounds at the call, so the row needs its final size first. In a row 40 high the
// line lies at y 39.5, just inside the edge.
void addBottomLine(sys::View& row) {
    const sys::Rect b = row.bounds();
    auto line = std::make_shared<sys::View>(sys::Rect{0, b.height() - 0.5, b.width(), 0.5});
    line->setBackgroundColor(sys::Color::whiteColor());
    row.addSubview(line);
}

}  // namespace

void ModifyUserInfoVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle("登录");
    setHideNavigationBar(true);
    initializeView();
    initializeData();
}

// Runs on each appearance, so zc_1 is logged again when the photo picker closes.
void ModifyUserInfoVC::viewWillAppear(bool animated) {
    TNBaseViewController::viewWillAppear(animated);
    sys::Analytics::shared().event("zc_1");
}

// Takes two thirds of the distance from the label's bottom to the middle of the view, less the
// keyboard. With a view 600 high and the label ending at 100 that is 2 * (300 - 100) / 3 = 133.3,
// or about -82.7 with a keyboard of 216, partly above the screen. The label's frame is relative to
// topView_, so repeated calls don't add up; avatarLabel_ must already exist.
double ModifyUserInfoVC::topViewY(double keyboardHeight) {
    const double height = view()->bounds().height();
    return 2 * (height / 2 - avatarLabel_->frame().maxY()) / 3 - keyboardHeight;
}

void ModifyUserInfoVC::initializeView() {
    const sys::ViewPtr root = view();
    const double width = root->bounds().width();
    const double height = root->bounds().height();
    addLoginBackground(*root, 0.5);
    // The handlers are kept by views this controller owns; a strong pointer in them would form a
    // cycle and keep the screen from being freed.
    const std::weak_ptr<ModifyUserInfoVC> weakSelf = sys::sharedFrom(this);

    addBackButton(*root, weakSelf, [weakSelf] {
        if (const auto self = weakSelf.lock()) self->onRightSwipe();
    });

    // The height of 95 is provisional: it serves to centre the picture, and the block gets its
    // real height once the label is placed.
    topView_ = std::make_shared<sys::View>(sys::Rect{0, 0, width, 95});
    topView_->setBackgroundColor(sys::Color::clear());
    root->addSubview(topView_);

    imageView_ = std::make_shared<sys::ImageView>(sys::Image::named("icon_avatar_add"));
    imageView_->sizeToFit();
    imageView_->setContentMode(sys::ContentMode::ScaleAspectFill);
    // The placeholder's size fixes the size of the circle; a picture set later fills the same
    // frame and is clipped to it.
    const sys::Rect picture = imageView_->bounds();
    imageView_->layer().cornerRadius = picture.width() / 2;
    imageView_->setClipsToBounds(true);
    // Image views ignore touches by default, so the tap recognizer would not fire without this.
    imageView_->setUserInteractionEnabled(true);
    auto tap = std::make_shared<sys::TapGestureRecognizer>();
    tap->addTarget(weakSelf, [weakSelf](sys::GestureRecognizer& recognizer) {
        if (const auto self = weakSelf.lock()) self->onAvatarButtonClicked(recognizer);
    });
    imageView_->addGestureRecognizer(tap);

    // The shadow needs a view of its own, because clipping imageView_ to its circle would also cut
    // off a shadow cast by its layer.
    auto shadow = std::make_shared<sys::View>(picture);
    shadow->setCenter({topView_->bounds().width() / 2, topView_->bounds().height() / 2});
    shadow->layer().cornerRadius = picture.width() / 2;
    shadow->layer().shadowColor = sys::Color::black();
    shadow->layer().shadowRadius = 3;
    shadow->layer().shadowOpacity = 0.5;
    shadow->layer().shadowOffset = {2, 2};
    topView_->addSubview(shadow);
    shadow->addSubview(imageView_);

    // With a picture 70 high the shadow view starts at 47.5 - 35 = 12.5, the label at 87.5, and
    // the block ends at 107.5, past the provisional 95.
    avatarLabel_ = std::make_shared<sys::Label>(
        sys::Rect{0, shadow->frame().y() + picture.height() + 5, width, 20});
    avatarLabel_->setTextColor(sys::Color::whiteColor());
    avatarLabel_->setBackgroundColor(sys::Color::clear());
    avatarLabel_->setFont(sys::Font::system(16));
    avatarLabel_->setTextAlignment(sys::TextAlignment::Center);
    avatarLabel_->setText("添加个人照片");
    topView_->addSubview(avatarLabel_);
    topView_->setFrame({0, topViewY(0), width, avatarLabel_->frame().maxY()});

    bottomView_ = std::make_shared<sys::View>(sys::Rect{0, 0, width, 0});
    bottomView_->setBackgroundColor(sys::Color::clear());
    root->addSubview(bottomView_);
    auto nickRow = std::make_shared<sys::View>(sys::Rect{20, 0, width - 40, 40});
    setupNickView(*nickRow);
    bottomView_->addSubview(nickRow);
    auto genderRow =
        std::make_shared<sys::View>(sys::Rect{20, nickRow->frame().maxY() + 15, width - 40, 40});
    setupGenderView(*genderRow);
    bottomView_->addSubview(genderRow);

    confirmButton_ = sys::Button::withType(sys::ButtonType::Custom);
    confirmButton_->setFrame({20, genderRow->frame().maxY() + 30, width - 40, 40});
    confirmButton_->setBackgroundColor(sys::Color::black());
    confirmButton_->setTitle("确定");
    confirmButton_->setTitleColor(sys::Color::whiteColor());
    confirmButton_->titleLabel()->setFont(sys::Font::system(18));
    confirmButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                              [weakSelf](sys::Control&) {
                                  if (const auto self = weakSelf.lock())
                                      self->onConfirmButtonClicked();
                              });
    bottomView_->addSubview(confirmButton_);
    // The nickname row, gender row and button end at 40, 95 and 165, so the form is 180 high and
    // starts at y 388 in a view 568 high. Its height is not known before this point, which is why
    // bottomView_ was created with none.
    const double formHeight = confirmButton_->frame().maxY() + 15;
    bottomView_->setFrame({0, height - formHeight, width, formHeight});
}

void ModifyUserInfoVC::setupNickView(sys::View& row) {
    const sys::Rect b = row.bounds();
    const auto label = rowLabel("昵称", b.height());
    row.addSubview(label);
    const double fieldWidth = b.width() - label->frame().width() - 10;
    textField_ = std::make_shared<sys::TextField>(
        sys::Rect{b.width() - fieldWidth, 0, fieldWidth, b.height()});
    textField_->setTextColor(sys::Color::whiteColor());
    textField_->setBackgroundColor(sys::Color::clear());
    textField_->setFont(sys::Font::system(16));
    textField_->setReturnKeyType(sys::ReturnKeyType::Done);
    // The cast selects one of the controller's several bases. Through it a line break closes the
    // keyboard and is not entered into the nickname.
    textField_->setDelegate(std::static_pointer_cast<LineFeedEndsEditing>(sys::sharedFrom(this)));
    row.addSubview(textField_);
    addBottomLine(row);
}

void ModifyUserInfoVC::setupGenderView(sys::View& row) {
    const sys::Rect b = row.bounds();
    const auto label = rowLabel("性别", b.height());
    row.addSubview(label);
    const double valueWidth = b.width() - label->frame().width() - 10;
    genderButton_ = sys::Button::withType(sys::ButtonType::Custom);
    genderButton_->setFrame({b.width() - valueWidth, 0, valueWidth, b.height()});
    genderButton_->setContentHorizontalAlignment(sys::ControlContentHorizontalAlignment::Left);
    genderButton_->titleLabel()->setFont(sys::Font::system(16));
    // The warning doubles as the empty state: it stands in the button until chooseGender replaces
    // it.
    genderButton_->setTitle(kGenderWarning);
    const std::weak_ptr<ModifyUserInfoVC> weakSelf = sys::sharedFrom(this);
    genderButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->genderButtonClick();
    });
    row.addSubview(genderButton_);
    auto arrow = std::make_shared<sys::ImageView>(sys::Image::named("arrow_white_32"));
    // The centre lies one arrow width in from the right edge: an arrow 16 wide in a row 280 wide
    // covers 256 to 272.
    arrow->setCenter({b.width() - arrow->bounds().width(), b.height() / 2});
    row.addSubview(arrow);
    addBottomLine(row);
}

void ModifyUserInfoVC::initializeData() {
    // With -1 the confirm step refuses to send, until the record below or the user supplies a
    // gender.
    genderType_ = -1;
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    if (user && !user->avatarUrl().empty()) {
        const std::weak_ptr<ModifyUserInfoVC> weakSelf = sys::sharedFrom(this);
        // inSession ties the callback to the session that asked, so a picture arriving after
        // sign-out is not kept in image_.
        sys::setImageWithURL(
            imageView_, imageUrlAdjustWithType(user->avatarUrl(), 3),
            sys::Image::named("icon_avatar_add"), sys::ImageDownloadOptions::None,
            inSession([weakSelf](sys::ImagePtr image, const std::optional<sys::Error>& error,
                                 sys::ImageCacheType, const std::string&) {
                // A downloaded picture is uploaded on confirm like a picked one. If the download
                // fails, image_ stays null and the record's avatar URL still satisfies the avatar
                // check.
                const auto self = weakSelf.lock();
                if (self && !error && image) self->image_ = image;
            }));
        // Hidden at once, without waiting for the download to succeed.
        avatarLabel_->setHidden(true);
    }
    if (user && !user->nickName().empty()) textField_->setText(user->nickName());
    // Onboarding started over (a restart before the styles): the gender he sent stands.
    if (user && user->hasChosenGender()) {
        chooseGender(user->gender(), user->gender() == 1 ? "男" : "女");
    }
    // The observer moves topView_ and bottomView_, so it must be added after both are built.
    const std::weak_ptr<ModifyUserInfoVC> weakSelf = sys::sharedFrom(this);
    sys::NotificationCenter::defaultCenter().addObserver(
        weakSelf, sys::kKeyboardWillChangeFrameNotification,
        [weakSelf](const sys::Notification& notification) {
            if (const auto self = weakSelf.lock()) self->keyboardWillChangeFrame(notification);
        });
}

void ModifyUserInfoVC::onAvatarButtonClicked(sys::GestureRecognizer& recognizer) {
    // Reacts to the finished tap alone, so other recognizer states don't present a picker.
    if (recognizer.state() != sys::GestureRecognizerState::Ended) return;
    auto picker = sys::Object::make<sys::ImagePicker>();
    picker->setSourceType(sys::ImagePickerSourceType::PhotoLibrary);
    picker->setAllowsEditing(true);
    picker->setDelegate(std::static_pointer_cast<sys::ImagePickerDelegate>(sys::sharedFrom(this)));
    presentViewController(picker, true);
}

void ModifyUserInfoVC::showAvatar(sys::ImagePtr image) {
    // Copies the pointer before setImage moves the parameter away.
    image_ = image;
    // A download still under way could otherwise finish later and put the old avatar over the
    // picked one.
    sys::cancelCurrentImageLoad(*imageView_);
    imageView_->setImage(std::move(image));
    avatarLabel_->setHidden(true);
}

void ModifyUserInfoVC::didFinishPicking(sys::ImagePicker& picker,
                                        const sys::ImagePickerMediaInfo& info) {
    picker.dismissViewControllerAnimated(true);
    // Without an edited image the form keeps what it had, though the picker closes all the same.
    if (info.editedImage) showAvatar(info.editedImage);
}

void ModifyUserInfoVC::didCancel(sys::ImagePicker& picker) {
    picker.dismissViewControllerAnimated(true);
}

// Changes the number and the visible title together; setGenderType changes the number alone, so it
// leaves the button showing the old text.
void ModifyUserInfoVC::chooseGender(std::int64_t gender, const char* title) {
    genderType_ = gender;
    genderButton_->setTitle(title);
}

void ModifyUserInfoVC::genderButtonClick() {
    const std::weak_ptr<ModifyUserInfoVC> weakSelf = sys::sharedFrom(this);
    // The returned handler captures the title as a bare pointer, so callers must pass text that
    // outlives the sheet, such as the literals below.
    const auto choose = [weakSelf](std::int64_t gender, const char* title) {
        return [weakSelf, gender, title] {
            if (const auto self = weakSelf.lock()) self->chooseGender(gender, title);
        };
    };
    // The cancel item has no handler, so cancelling keeps an earlier choice.
    const auto sheet = TNActionSheet::create("选择性别", nullptr, nullptr,
                                             TNButtonItem::itemWithTitle("取消", nullptr),
                                             {TNButtonItem::itemWithTitle("男", choose(1, "男")),
                                              TNButtonItem::itemWithTitle("女", choose(0, "女"))});
    sheet->show();
    textField_->resignFirstResponder();
}

void ModifyUserInfoVC::onConfirmButtonClicked() {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    const std::string nickname = textField_->text();
    // Either a picture in hand or an avatar URL in the record is enough. The checks run one at a
    // time, so the user sees just the first thing that is missing.
    if (!image_ && !(user && !user->avatarUrl().empty())) {
        GlobalConfig::showAlertViewWithMessage(kNoAvatar, 30);
        return;
    }
    // The text is not trimmed: two blanks count as a nickname.
    if (nickname.empty()) {
        GlobalConfig::showAlertViewWithMessage(kNoNickname, 30);
        return;
    }
    // Past this check genderType_ is 0 or 1, which lets the "sex" field below treat everything but
    // 1 as "0".
    if (genderType_ != 0 && genderType_ != 1) {
        GlobalConfig::showAlertViewWithMessage(kNoGender, 30);
        return;
    }
    textField_->resignFirstResponder();
    const auto hud = LoadingHud::showMessag(kSaving, view());

    sys::Dictionary params;
    setObjectOrNil(params, "nickname", nickname);
    setObjectOrNil(
        params, "token",
        user && !user->accessToken().empty() ? sys::Value(user->accessToken()) : sys::Value());
    setObjectOrNil(params, "sex", genderType_ == 1 ? "1" : "0");
    // Signs the fields and adds the signature to params, so it must come after the last field is
    // set; one added later would not be covered.
    XAuthSign::encryptionWithValueParams(params);

    // The upload keeps the picture as it was at confirm, even if image_ changes or the screen goes
    // away meanwhile.
    const sys::ImagePtr avatar = image_;
    const ReplyScope scope(this);
    const std::weak_ptr<sys::ProgressHUD> weakHud = hud;
    HttpRequestEngine::sharedInstance().makeRequestOfFilePostFromUrl(
        kEditPath, sys::Value(std::make_shared<sys::Dictionary>(std::move(params))),
        [avatar](sys::MultipartFormData& form) {
            // With no picture loaded the part is left out and the avatar on the service stays.
            if (avatar)
                form.appendPart("avatar", "avatar", "image/jpeg", avatar->jpegData(kJpegQuality));
        },
        [scope, weakHud](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            // Comes before the reply is judged, so a refused reply clears the progress display
            // too.
            if (const auto h = weakHud.lock()) h->hide(true);
            // The profile is the service's now: the signed-in user follows, screen or not. A
            // reply about somebody else saved nothing of his: the save failed, and he may
            // confirm again.
            if (!UserCenter::sharedInstance().saveUserOfReply(
                    TNDataWrapper::dataWrapperWithObject(reply), scope.session())) {
                GlobalConfig::showAlertViewWithMessage(HttpRequestEngine::kLoadFailedText, 0);
                return;
            }
            if (const auto self = scope.owner()) self->saved();
        },
        [weakHud](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            if (const auto h = weakHud.lock()) h->hide(true);
            // A reply whose errCode reports a failure also ends here, and the domain carries the
            // service's message, such as a nickname already in use.
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

// Reads the gender from the record just saved, not from genderType_, so the service's answer
// decides the next screen and the reply must be stored first.
void ModifyUserInfoVC::saved() {
    // Every gender but a man's goes on as a goddess, so no reply leaves the user stuck here.
    const char* next = UserCenter::currentUserGender() == 1 ? "MensStyleVC" : "GoddessStyleVC";
    const auto screen =
        std::dynamic_pointer_cast<sys::ViewController>(GlobalConfig::viewController(next));
    // If the class can't be created or there is no navigation controller, nothing is pushed, yet
    // zc_7 is still logged.
    if (screen && navigationController()) navigationController()->pushViewController(screen, true);
    sys::Analytics::shared().event("zc_7");
}

// Serves the keyboard's opening, resizing and closing alike, since both positions are computed
// afresh from the covered height. In a view 568 high with a form of 180, a cover of 216 puts the
// form at y 172 and a cover of 0 puts it back at 388.
void ModifyUserInfoVC::keyboardWillChangeFrame(const sys::Notification& notification) {
    const double height = view()->bounds().height();
    const KeyboardCover cover = keyboardCover(notification, height);
    const double formY = height - cover.height - bottomView_->frame().height();
    const double avatarY = topViewY(cover.height);
    // A strong pointer is fine here: the block belongs to the animation, not to the controller's
    // own views, so it makes no lasting cycle.
    const auto self = sys::sharedFrom(this);
    sys::Animation::animate(cover.duration, [self, formY, avatarY] {
        sys::Rect form = self->bottomView_->frame();
        form.origin.y = formY;
        self->bottomView_->setFrame(form);
        sys::Rect avatar = self->topView_->frame();
        avatar.origin.y = avatarY;
        self->topView_->setFrame(avatar);
    });
}

void ModifyUserInfoVC::touchesEnded(const std::vector<sys::Touch>& touches) {
    TNBaseViewController::touchesEnded(touches);
    textField_->resignFirstResponder();
}

void ModifyUserInfoVC::onRightSwipe() {
    // Logging out can replace the screens and drop the last other reference to this one; the base
    // call after it still needs the object.
    const auto keepAlive = shared_from_this();
    UserCenter::sharedInstance().logout();
    TNBaseViewController::onRightSwipe();
}
