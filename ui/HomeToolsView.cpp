/*
 * A side panel: a white column over a blurred picture of the key window, closed by a left swipe or
 * a touch outside the column. The picture is made in viewWillApper, revealed in viewDidApper and
 * hidden again in viewDidDisapper. While the panel is up and not covered, the status bar is light;
 * statusBarBefore_ holds the earlier style until it is put back.
 */
#include "ui/HomeToolsView.h"

#include "platform/uikit/Application.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/Window.h"
#include "ui/UIImage_Additional.h"
#include "ui/UIView_ScreenShot.h"

namespace {

constexpr double kContentWidth = 260;

// The panel's layout: a white column on the left over a hidden full-size picture.
std::vector<sys::ViewPtr> buildHomeTools(sys::Object* owner) {
    (void)owner;
    const sys::Rect screen = sys::Screen::main().bounds();
    auto root = std::make_shared<sys::View>(screen);
    auto picture = std::make_shared<sys::ImageView>(screen);
    picture->setTag(HomeToolsView::kBlurViewTag);
    picture->setHidden(true);
    picture->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    root->addSubview(picture);
    auto content = std::make_shared<sys::View>(sys::Rect{0, 0, kContentWidth, screen.height()});
    content->setTag(HomeToolsView::kDisplayViewTag);
    content->setBackgroundColor(sys::Color::whiteColor());
    root->addSubview(content);
    return {root};
}

// Registers the builder during static initialisation, so the nib name is known before afterInit()
// loads it.
[[maybe_unused]] const bool registered =
    (sys::Nib::registerBuilder(HomeToolsView::kNibName, buildHomeTools), true);

}  // namespace

HomeToolsView::HomeToolsView(sys::Rect frame) : QYAnimationView(frame) {}

void HomeToolsView::afterInit() {
    QYAnimationView::afterInit();
    const sys::ViewPtr content = sys::Nib::loadFilling(kNibName, *this);
    if (!content) return;
    // The tags must match those set in buildHomeTools. A failed lookup leaves a null pointer,
    // which later methods check for.
    displayView_ = content->viewWithTag(kDisplayViewTag);
    blurIV_ = std::dynamic_pointer_cast<sys::ImageView>(content->viewWithTag(kBlurViewTag));
    constexpr unsigned kFlexible = sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight;
    setAutoresizingMask(kFlexible);
    if (displayView_) displayView_->setAutoresizingMask(kFlexible);

    // The view holds the recognizer, so a strong pointer in the handler would keep the view alive
    // for ever.
    const std::weak_ptr<sys::View> weak = weak_from_this();
    auto recognizer =
        std::make_shared<sys::SwipeGestureRecognizer>([weak](sys::GestureRecognizer& r) {
            if (const auto self = std::static_pointer_cast<HomeToolsView>(weak.lock()))
                self->swipe(r);
        });
    recognizer->setDirection(sys::SwipeDirectionLeft);
    addGestureRecognizer(std::move(recognizer));
}

void HomeToolsView::swipe(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() == sys::GestureRecognizerState::Ended) viewShow(false, true);
}

void HomeToolsView::touchesEnded(const std::vector<sys::Touch>& touches) {
    if (touches.empty() || !displayView_) return;
    const sys::Point point = touches.front().locationInView(this);
    // With the column 260 wide, a touch at x = 300 closes the panel and one at x = 100 does not.
    if (!displayView_->frame().contains(point)) viewShow(false, true);
}

void HomeToolsView::viewWillApper(bool animated) {
    if (blurIV_) blurIV_->setImage(createBlurView());
    if (!covered_) lightenStatusBar(animated);
}

void HomeToolsView::setCovered(bool covered) {
    covered_ = covered;
    if (covered) {
        // Uncovering lightens the bar again only if the panel is still showing.
        restoreStatusBar();
    } else if (show()) {
        lightenStatusBar(false);
    }
}

void HomeToolsView::lightenStatusBar(bool animated) {
    auto& app = sys::Application::shared();
    // Saves the style only once; a second call would otherwise record the light style as the one
    // to restore.
    if (!statusBarBefore_) statusBarBefore_ = app.statusBarStyle();
    app.setStatusBarStyle(sys::StatusBarStyle::LightContent, animated);
}

void HomeToolsView::viewWillDisapper(bool animated) {
    QYAnimationView::viewWillDisapper(animated);
    restoreStatusBar();
}

void HomeToolsView::didMoveToWindow() {
    QYAnimationView::didMoveToWindow();
    // Covers removal from the window without a hiding call. If the style was already restored,
    // nothing happens.
    if (!window()) restoreStatusBar();
}

void HomeToolsView::restoreStatusBar() {
    if (!statusBarBefore_) return;
    sys::Application::shared().setStatusBarStyle(*statusBarBefore_);
    statusBarBefore_.reset();
}

void HomeToolsView::viewDidApper(bool animated) {
    (void)animated;
    if (blurIV_) blurIV_->setHidden(false);
}

void HomeToolsView::viewDidDisapper(bool animated) {
    (void)animated;
    if (blurIV_) blurIV_->setHidden(true);
}

sys::ImagePtr HomeToolsView::createBlurView() const {
    const auto window = sys::Application::shared().keyWindow();
    // Without a key window the picture is simply left empty.
    if (!window) return nullptr;
    const auto snapshot = screenShotForBlur(*window);
    return blurredImageWithRadius(*snapshot, 6, sys::Color::white(0, 0.2), 1.0, nullptr);
}
