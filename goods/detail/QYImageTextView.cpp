/*
 * Lays a web page over another view, growing it from the centre and shrinking it back.
 * showForGoods builds the address, adds the page to the navigation controller's view and starts
 * the growth, while the web view has been loading since the page was made. The web view's
 * callbacks run the spinner, and a tap or an ended touch starts the closing. Hiding, leaving the
 * window and destruction all go through one flag that says whether this page still owes the status
 * bar its return.
 */
#include "goods/detail/QYImageTextView.h"

#include <utility>

#include "account/SessionSteps.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TapGestureRecognizer.h"

namespace {

// An empty rectangle in the middle of the view's own area: a view of 320 by 480 gives {160, 240,
// 0, 0}.
sys::Rect centrePointOf(const sys::View& view) {
    return {view.frame().width() / 2, view.frame().height() / 2, 0, 0};
}

// Covers just the movement; the callers set the final frame themselves.
void animateBounds(sys::View& view, sys::Rect from, sys::Rect to, double duration) {
    auto animation = sys::BasicAnimation::withKeyPath("bounds");
    animation->setFromValue(sys::AnimationValue(from));
    animation->setToValue(sys::AnimationValue(to));
    animation->setDuration(duration);
    animation->setTimingFunction(sys::MediaTimingFunction::EaseInEaseOut);
    view.addAnimation(animation);
}

}  // namespace

QYImageTextView::QYImageTextView(sys::Rect frame, std::string url)
    : sys::View(frame), url_(std::move(url)) {
    setBackgroundColor(sys::Color::whiteColor());
    setHidden(true);
    setClipsToBounds(true);
}

// Catches a page that hid the status bar but never left a window, such as one shown without a
// super view.
QYImageTextView::~QYImageTextView() {
    showStatusBarAgain();
}

// Escaping keeps the id inside its own parameter: "1&uid=2#x" becomes "1%26uid%3D2%23x" and cannot
// add a "uid" or cut the query short.
std::optional<std::string> QYImageTextView::detailUrlOfGoods(const std::string& gid) {
    if (gid.empty()) return std::nullopt;
    return sys::Config::shared().apiHost() +
           "/show/ad/detail?gid=" + sys::percentEscape(gid, "-._~");
}

// The web view is built here and not in the constructor, because it needs shared and weak
// references to this page, which exist only once a shared_ptr owns it.
void QYImageTextView::afterInit() {
    sys::View::afterInit();
    createWebView();
}

void QYImageTextView::createWebView() {
    actView_ = std::make_shared<sys::ActivityIndicatorView>(sys::Rect{0, 0, 40, 40});
    actView_->setActivityIndicatorViewStyle(sys::ActivityIndicatorViewStyle::Gray);
    actView_->setCenter({bounds().width() / 2, bounds().height() / 2});
    addSubview(actView_);

    webView_ = std::make_shared<sys::WebView>(bounds());
    webView_->setClipsToBounds(true);
    webView_->setScalesPageToFit(true);
    webView_->setPageLoader(inSessionPageLoader());
    webView_->setDelegate(std::static_pointer_cast<sys::WebViewDelegate>(sys::sharedFrom(this)));
    // Clear, so that the spinner added beneath the web view shows through it while the page loads.
    webView_->setBackgroundColor(sys::Color::clear());
    addSubview(webView_);
    // Comes after the loader and the delegate are set, so the start of this load is already
    // reported to the spinner.
    webView_->loadRequest(url_);

    auto recognizer = std::make_shared<sys::TapGestureRecognizer>();
    // The tap is noticed without taking the touches away from the web view.
    recognizer->setCancelsTouchesInView(false);
    // The page owns the recognizer, so a strong reference in its action would keep the page alive
    // in a cycle.
    const std::weak_ptr<QYImageTextView> weakSelf = sys::sharedFrom(this);
    recognizer->addTarget(weakSelf, [weakSelf](sys::GestureRecognizer& tapped) {
        if (const auto self = weakSelf.lock()) self->tap(tapped);
    });
    addGestureRecognizer(recognizer);
}

// The status bar is hidden and the flag set before the super view is looked up. Without one the
// page stays hidden, and the flag still makes sure the bar is given back later.
void QYImageTextView::showQYimageTextViewAnimation(bool animated) {
    sys::Application::shared().setStatusBarHidden(true, true);
    hidesStatusBar_ = true;
    const double duration = animated ? kDuration : 0;
    const auto parent = superview();
    if (!parent) return;
    setHidden(false);
    // Starts the growth from an empty rectangle at the centre; the frame below is set at once, so
    // it already has its final value while the animation runs.
    if (duration > 0) animateBounds(*this, centrePointOf(*parent), parent->bounds(), duration);
    setFrame(parent->bounds());
}

// Gives the status bar back at the start of the shrinking, not at its end. The removal is posted
// for when the animation is over, and with a duration of 0 it still waits for the loop, so the
// page is on its super view when this returns.
void QYImageTextView::hiddenQYimageTextViewAnimation(bool animated) {
    showStatusBarAgain();
    const double duration = animated ? kDuration : 0;
    if (const auto parent = superview()) {
        const sys::Rect centre = centrePointOf(*parent);
        if (duration > 0) animateBounds(*this, frame(), centre, duration);
        setFrame(centre);
    }
    // The page may be released before the posted removal runs, which then does nothing.
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    postAfterInSession(duration, [weakSelf] {
        if (const auto self = weakSelf.lock()) self->removeFromSuperview();
    });
}

// A page taken away with what it lies over (the window starting over at a logout or an expired
// login, its screen going) does not keep the status bar hidden for whoever comes next.
void QYImageTextView::willMoveToWindow(sys::Window* newWindow) {
    sys::View::willMoveToWindow(newWindow);
    if (!newWindow) showStatusBarAgain();
}

// Reads and clears the flag in one step, so a close followed by leaving the window and destruction
// shows the bar once and does not disturb a later change by others.
void QYImageTextView::showStatusBarAgain() {
    if (std::exchange(hidesStatusBar_, false))
        sys::Application::shared().setStatusBarHidden(false, true);
}

void QYImageTextView::tap(sys::GestureRecognizer& recognizer) {
    // Other states of the gesture leave the page open.
    if (recognizer.state() == sys::GestureRecognizerState::Ended)
        hiddenQYimageTextViewAnimation(true);
}

void QYImageTextView::touchesEnded(const std::vector<sys::Touch>& touches) {
    sys::View::touchesEnded(touches);
    hiddenQYimageTextViewAnimation(true);
}

void QYImageTextView::didStartLoad(sys::WebView&) {
    actView_->startAnimating();
}

void QYImageTextView::didFinishLoad(sys::WebView&) {
    actView_->stopAnimating();
}

void QYImageTextView::showForGoods(const std::shared_ptr<sys::NavigationController>& navigator,
                                   const std::string& gid) {
    const auto url = detailUrlOfGoods(gid);
    if (!navigator || !url) return;
    auto page = sys::View::make<QYImageTextView>(navigator->view()->bounds(), *url);
    // Must come before the animation, which takes its starting point and final frame from the
    // super view.
    navigator->view()->addSubview(page);
    page->showQYimageTextViewAnimation(true);
}
