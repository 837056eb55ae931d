/*
 * Gives a screen its common behaviour from construction to destruction. The constructors set the
 * layout edges, viewDidLoad adds a hidden spinner and the swipe recogniser, and each appearance
 * sets the navigation bar and opens a page view that the disappearance closes. Going back, by
 * swipe or by navback, pops through the navigation controller and does nothing without one. The
 * swipe and the alert need the screen to be held by a shared_ptr.
 */
#include "ui/TNBaseViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/Analytics.h"
#include "platform/net/ImageCache.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingView.h"

TNBaseViewController::TNBaseViewController() {
    setUpLayout();
}

TNBaseViewController::TNBaseViewController(std::string nibName)
    : sys::ViewController(std::move(nibName)) {
    setUpLayout();
}

// Both pointers are removed because, with two base classes, the sys::ViewController part and this
// class need not share one address, and observers are registered by address.
TNBaseViewController::~TNBaseViewController() {
    auto& center = sys::NotificationCenter::defaultCenter();
    center.removeObserver(static_cast<const sys::ViewController*>(this));
    center.removeObserver(this);
}

void TNBaseViewController::setUpLayout() {
    // From system 7 on, the view starts below the navigation bar rather than under it.
    if (GlobalConfig::versionIsIOS7()) setEdgesForExtendedLayout(sys::RectEdgeNone);
}

void TNBaseViewController::viewDidLoad() {
    sys::ViewController::viewDidLoad();
    const sys::ViewPtr root = view();

    loadingView_ = std::make_shared<LoadingView>(root->bounds());
    root->addSubview(loadingView_);
    loadingView_->setHidden(true);
    root->setBackgroundColor(sys::Color::whiteColor());

    auto swipe = std::make_shared<sys::SwipeGestureRecognizer>();
    swipe->setDirection(sys::SwipeDirectionRight);
    // Held weakly, since the view keeps the recogniser and the screen keeps the view: a shared
    // pointer here would close a cycle and keep the screen alive.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    swipe->addTarget(weakSelf, [weakSelf](sys::GestureRecognizer& recognizer) {
        if (auto self = std::dynamic_pointer_cast<TNBaseViewController>(weakSelf.lock())) {
            self->onRightSwipe(recognizer);
        }
    });
    root->addGestureRecognizer(swipe);
}

void TNBaseViewController::viewWillAppear(bool animated) {
    sys::ViewController::viewWillAppear(animated);
    // Set on false too: the bar belongs to the whole stack, so a screen that shows it must undo
    // what a hiding screen left.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(hideNavigationBar_, animated);
    }
    sys::Analytics::shared().beginLogPageView(className());
}

void TNBaseViewController::viewWillDisappear(bool animated) {
    sys::ViewController::viewWillDisappear(animated);
    sys::Analytics::shared().endLogPageView(className());
}

void TNBaseViewController::didReceiveMemoryWarning() {
    sys::ViewController::didReceiveMemoryWarning();
    sys::ImageCache::shared().clearMemory();
}

void TNBaseViewController::onRightSwipe(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() == sys::GestureRecognizerState::Ended) onRightSwipe();
}

void TNBaseViewController::onRightSwipe() {
    if (!enableRightSwipe_) return;
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void TNBaseViewController::navback() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// view() comes first because it loads the view on demand, and viewDidLoad creates the spinner used
// next. Bringing it to the front puts it above subviews added since.
void TNBaseViewController::startloading() {
    const sys::ViewPtr root = view();
    root->bringSubviewToFront(loadingView_.get());
    loadingView_->startAnimating();
    loadingView_->setHidden(false);
    setEditing(false, false);
}

void TNBaseViewController::endLoading() {
    if (loadingView_) loadingView_->stopAnimating();
}

void TNBaseViewController::showAlertViewWithTitle(std::string title, std::string message,
                                                  std::optional<std::string> cancleButtonTitle,
                                                  AlertViewBlock selectBlock,
                                                  std::optional<std::string> otherButtonTItles) {
    std::vector<std::string> others;
    if (otherButtonTItles) others.push_back(std::move(*otherButtonTItles));
    // Points at the AlertViewDelegate base while sharing ownership of the whole screen;
    // shared_from_this() throws if no shared_ptr holds the screen.
    const std::shared_ptr<sys::AlertViewDelegate> delegate(
        shared_from_this(), static_cast<sys::AlertViewDelegate*>(this));
    auto alert = std::make_shared<sys::AlertView>(std::move(title), std::move(message), delegate,
                                                  std::move(cancleButtonTitle), std::move(others));
    // One block is kept per screen and stays after the answer until the next alert replaces it; a
    // null block is allowed.
    alertViewBlock_ = std::move(selectBlock);
    alert->show();
}

void TNBaseViewController::clickedButtonAtIndex(sys::AlertView& alert, std::int64_t index) {
    (void)alert;
    if (alertViewBlock_) alertViewBlock_(index);
}
