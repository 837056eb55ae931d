/*
 * Builds the alert in code and registers that builder under the nib name, so createWithContent can
 * load it like an interface file. The created alert waits hidden in the key window until
 * viewShow(true). A tap on either button goes through its click handler to answer, which first
 * calls the result block and then removes the alert. The superview owns the alert while it is
 * shown, and the button actions hold it only weakly.
 */
#include "ui/QYAlertView.h"

#include <vector>

#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"

namespace {

// The card has a fixed size; the label and button frames below are worked out from these three
// numbers.
constexpr double kCardWidth = 270;
constexpr double kCardHeight = 170;
constexpr double kButtonHeight = 44;

std::shared_ptr<sys::Button> makeButton(const std::string& title, sys::Rect frame,
                                        const char* identifier) {
    auto button = std::make_shared<sys::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(sys::Color::rgb255(255, 100, 165));
    button->setAccessibilityIdentifier(identifier);
    return button;
}

// The look of the alert: a white card in the middle of a dimmed screen with the text above a
// cancel and an agree button.
std::vector<sys::ViewPtr> buildAlert(sys::Object* owner) {
    (void)owner;
    // The screen bounds are a provisional size: createWithContent later sets the alert to the key
    // window's bounds, and the autoresizing masks carry the subviews along.
    const sys::Rect screen = sys::Screen::main().bounds();
    auto alert = std::make_shared<QYAlertView>();
    alert->setFrame(screen);

    auto dimming = std::make_shared<sys::View>(screen);
    dimming->setBackgroundColor(sys::Color::rgba(0, 0, 0, 0.5));
    dimming->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    alert->addSubview(dimming);

    auto card = std::make_shared<sys::View>(sys::Rect{(screen.width() - kCardWidth) / 2,
                                                      (screen.height() - kCardHeight) / 2,
                                                      kCardWidth, kCardHeight});
    card->setBackgroundColor(sys::Color::whiteColor());
    card->layer().cornerRadius = 7;
    // With all four margins flexible and the size fixed, the card stays centred when the alert is
    // resized.
    card->setAutoresizingMask(
        sys::AutoresizingFlexibleLeftMargin | sys::AutoresizingFlexibleRightMargin |
        sys::AutoresizingFlexibleTopMargin | sys::AutoresizingFlexibleBottomMargin);
    alert->addSubview(card);

    // This leaves 230 by 96 for the text: 20 at either side and on top, and 10 above the buttons.
    auto label = std::make_shared<sys::Label>(
        sys::Rect{20, 20, kCardWidth - 40, kCardHeight - kButtonHeight - 30});
    label->setFont(sys::Font::system(15));
    // Zero means no line limit, so a long content wraps instead of being cut to one line.
    label->setNumberOfLines(0);
    label->setTextAlignment(sys::TextAlignment::Center);
    // The card holds the label; the alert keeps just a weak reference, which would expire after
    // this function without this line.
    card->addSubview(label);
    alert->setContentLabel(label);

    const double buttonY = kCardHeight - kButtonHeight;
    auto cancel = makeButton("取消", {0, buttonY, kCardWidth / 2, kButtonHeight},
                             QYAlertView::kCancelButtonIdentifier);
    auto agree = makeButton("好", {kCardWidth / 2, buttonY, kCardWidth / 2, kButtonHeight},
                            QYAlertView::kAgreeButtonIdentifier);
    // The alert owns the card, which owns the buttons, which own these actions. A strong capture
    // would close that circle and the alert would never be freed.
    const std::weak_ptr<QYAlertView> weakAlert = alert;
    cancel->addAction(sys::ControlEvent::TouchUpInside, [weakAlert](sys::Control& sender) {
        if (const auto a = weakAlert.lock()) a->onClickCancle(sender);
    });
    agree->addAction(sys::ControlEvent::TouchUpInside, [weakAlert](sys::Control& sender) {
        if (const auto a = weakAlert.lock()) a->onClickAgree(sender);
    });
    card->addSubview(cancel);
    card->addSubview(agree);
    // The alert must be the first top-level view, because createWithContent looks only at the
    // front one.
    return {alert};
}

void registerNib() {
    // A function-local static is initialized once, so the builder is registered on the first call
    // alone. The comma expression supplies the bool.
    static const bool registered =
        (sys::Nib::registerBuilder(QYAlertView::kNibName, buildAlert), true);
    (void)registered;
}

}  // namespace

std::shared_ptr<QYAlertView> QYAlertView::createWithContent(std::string content,
                                                            ResultBlock resultBlock) {
    // The builder must be registered before the nib is loaded by name.
    registerNib();
    const auto views = sys::Nib::loadNibNamed(kNibName);
    auto alert = views.empty() ? nullptr : std::dynamic_pointer_cast<QYAlertView>(views.front());
    // If the nib gives no alert, a bare one takes its place. It has no label and no buttons, which
    // is why the label is tested before its text is set.
    if (!alert) alert = std::make_shared<QYAlertView>();
    alert->setResultBlock(std::move(resultBlock));
    alert->setBackgroundColor(sys::Color::clear());
    const auto keyWindow = sys::Application::shared().keyWindow();
    alert->setFrame(keyWindow ? keyWindow->bounds() : sys::Screen::main().bounds());
    // Hidden before it joins the window, so it does not appear until viewShow(true).
    alert->setHidden(true);
    // Without a key window nothing but the returned pointer keeps the alert alive, and showing it
    // does not attach it to a window later.
    if (keyWindow) keyWindow->addSubview(alert);
    if (const auto label = alert->contentLabel()) label->setText(std::move(content));
    return alert;
}

// Showing only lifts the hidden flag, while hiding detaches the view. A later viewShow(true)
// therefore does not bring a removed alert back by itself.
void QYAlertView::viewShow(bool show) {
    if (show) {
        setHidden(false);
    } else {
        removeFromSuperview();
    }
}

void QYAlertView::onClickAgree(sys::Control& sender) {
    (void)sender;
    answer(true);
}

void QYAlertView::onClickCancle(sys::Control& sender) {
    (void)sender;
    answer(false);
}

void QYAlertView::answer(bool agreed) {
    // The block may drop the last other reference to the alert.
    const auto keep = shared_from_this();
    // The block runs while the alert is still in its superview. The test matters because calling
    // an empty std::function throws.
    if (resultBlock_) resultBlock_(agreed);
    viewShow(false);
}
