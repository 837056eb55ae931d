/*
 * Builds and runs a form that sends a free-text report about one user. The constructor registers
 * `build` under the nib name; `build` makes the views and ties the text box and the button to the
 * controller, and viewDidLoad then makes the controller the text box's delegate. A tap on the
 * button checks the text, shows the loading view and posts the request, whose two handlers take
 * the loading view away and show an alert. The reported user's id has to be set before that tap,
 * or nothing is sent.
 */
#include "account/ReportVC.h"

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TextRange.h"
#include "shell/HttpRequestEngine.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(ReportVC, TNBaseViewController);

// The form: a white text box with the prompt, a hint of the limit and a wide confirm button.
std::vector<sys::ViewPtr> ReportVC::build(sys::Object* owner) {
    // The children's frames are worked out once from the screen's width, with a margin of 10 on
    // each side: at a width of 320 they are 300 wide. Downwards the box takes 15 to 175, the hint
    // 180 to 196 and the button 210 to 254, so a taller box means moving the other two.
    const sys::Rect screen = sys::Screen::main().bounds();
    const double width = screen.width();
    auto root = std::make_shared<sys::View>(screen);
    root->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);

    auto text = std::make_shared<sys::TextView>(sys::Rect{10, 15, width - 20, 160});
    text->setText(kPrompt);
    text->setFont(sys::Font::system(15));
    text->setTextColor(sys::Color::white(0.3));
    text->setBackgroundColor(sys::Color::whiteColor());
    text->layer().cornerRadius = 4;
    root->addSubview(text);

    auto hint = std::make_shared<sys::Label>(sys::Rect{10, 180, width - 20, 16});
    hint->setText("最多200字");
    hint->setFont(sys::Font::system(12));
    hint->setTextColor(sys::Color::white(0.55));
    hint->setTextAlignment(sys::TextAlignment::Right);
    root->addSubview(hint);

    auto confirm = sys::Button::withType(sys::ButtonType::Custom);
    confirm->setFrame({10, 210, width - 20, 44});
    confirm->setTitle("提交");
    confirm->setTitleColor(sys::Color::whiteColor());
    confirm->titleLabel()->setFont(sys::Font::system(16));
    confirm->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    confirm->layer().cornerRadius = 4;
    root->addSubview(confirm);

    // An owner of another class gets the same views, but with no text box kept and no action on
    // the button. The action holds the controller weakly, because the controller's own view tree
    // holds the button and a strong pointer would close a circle.
    if (auto* screenOwner = dynamic_cast<ReportVC*>(owner)) {
        screenOwner->textView_ = text;
        const std::weak_ptr<sys::ViewController> weakOwner = screenOwner->weak_from_this();
        confirm->addAction(sys::ControlEvent::TouchUpInside, [weakOwner](sys::Control& sender) {
            if (const auto vc = std::static_pointer_cast<ReportVC>(weakOwner.lock()))
                vc->onClickConfirmButton(sender);
        });
    }
    return {root};
}

ReportVC::ReportVC() : TNBaseViewController(kNibName) {
    // A static local is initialised once, so the builder is registered by the first ReportVC only;
    // the comma drops the call's result and yields true. The base constructor has already run by
    // then, so the view has to load after construction.
    [[maybe_unused]] static const bool registered =
        (sys::Nib::registerBuilder(kNibName, build), true);
    setHideNavigationBar(false);
}

void ReportVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    // The divisor is 255.0 because the colour takes fractions: 243 / 255 in integers would be 0,
    // which is black.
    view()->setBackgroundColor(sys::Color::rgba(243 / 255.0, 243 / 255.0, 243 / 255.0, 1));
    setTitle("举报");
    if (const auto text = textView()) {
        // shared_from_this() needs the controller to be held by a shared pointer already. The cast
        // reaches the delegate side of the same object and shares its ownership.
        text->setDelegate(std::dynamic_pointer_cast<sys::TextViewDelegate>(shared_from_this()));
    }
}

bool ReportVC::textViewShouldChangeTextInRange(sys::TextView& textView, sys::TextRange,
                                               const std::string& replacement) {
    // Only a replacement that is exactly one line break closes the keyboard; pasting "a\nb" leaves
    // it open.
    if (replacement == "\n") textView.resignFirstResponder();
    return true;
}

void ReportVC::touchesEnded(const std::vector<sys::Touch>&) {
    if (const auto text = textView()) text->endEditing(true);
}

void ReportVC::onClickConfirmButton(sys::Control&) {
    const auto text = textView();
    const std::string info = text ? text->text() : std::string();
    // A missing text box counts as empty text. The comparison is exact and nothing is trimmed, so
    // blanks alone, or the prompt with one more character, pass.
    if (info.empty() || info == kPrompt) {
        GlobalConfig::alert(kPrompt);
        return;
    }
    // The length is in UTF-16 units, not in the string's bytes: 200 Chinese characters pass
    // although they take 600 bytes in UTF-8, while an emoji of two units counts twice. Exactly 200
    // passes.
    if (sys::TextRange::utf16Length(info) > kMaxLength) {
        GlobalConfig::alert(kTooLongText);
        return;
    }
    // This return has to stay ahead of startloading(), since without a request no reply would come
    // to end the loading.
    if (beReportUserID_.empty()) return;

    const auto user = UserCenter::sharedInstance().currentUserInfo();
    const auto params =
        sys::Value::dictionary({{"uid", beReportUserID_},
                                {"token", user ? user->accessToken() : std::string()},
                                {"info", info}});
    startloading();
    const ReplyScope<ReportVC> scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPath, HttpRequestEngine::kPost, 0, params, shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            // The thanks are for the man who reported, never for whoever signed in since.
            GlobalConfig::alert(kThanksText);
            // The thanks are already shown by now, so they appear even when the screen is gone.
            // From here `self` keeps the screen alive until the handler returns, also across the
            // pop.
            const auto self = scope.owner();
            if (!self) return;
            self->endLoading();
            // Only the report form itself goes: after he left it, the screens he is on stay.
            const auto navigator = self->navigationController();
            if (navigator && navigator->topViewController() == self) {
                navigator->popViewControllerAnimated(true);
            }
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            // A failure leaves the screen and its text in place for another try. The service's own
            // message arrives in error.domain; kFailedText stands in when that is empty.
            if (const auto self = scope.owner()) self->endLoading();
            GlobalConfig::alert(error.domain.empty() ? std::string(kFailedText) : error.domain);
        });
}
