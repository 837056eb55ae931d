/*
 * Keeps a window listed with the application for its whole life and moves root controllers in and
 * out with paired appearance callbacks. A plain root change leaves the window's other views alone;
 * starting over first empties the window, then takes the same path with no old root left.
 * Callbacks for a root change are sent only while the window is visible, and a root set earlier
 * gets its own when the window is shown.
 */
#include "platform/uikit/Window.h"

#include <vector>

#include "platform/uikit/Application.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Screen.h"

namespace sys {

Window::Window() : Window(Screen::main().bounds()) {}

Window::Window(Rect frame) : View(frame) {
    setHidden(true);
    // The application is handed a bare pointer, so the destructor has to take it off the list
    // again.
    Application::registerWindow(this);
}

Window::~Window() {
    Application::unregisterWindow(this);
}

void Window::setRootViewController(std::shared_ptr<ViewController> root) {
    if (root == root_) return;
    // Read once, so each begun transition is also ended even if a callback shows or hides the
    // window.
    const bool visible = !isHidden();
    const auto old = root_;
    std::shared_ptr<ViewController> oldShown;
    if (old) {
        // Ending a pending transition can change which screen is on top, so it comes before that
        // screen is looked up.
        old->completePendingTransition();
        oldShown = old->topPresented();
        if (visible) oldShown->beginAppearanceTransition(false, false);
        ViewController::dropPresentationChain(old, this);
    }
    root_ = std::move(root);
    if (root_) {
        const ViewPtr shown = root_->view();
        shown->setFrame(bounds());
        shown->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        insertSubview(shown, 0);
        if (visible) root_->beginAppearanceTransition(true, false);
    }
    if (visible && oldShown) oldShown->endAppearanceTransition();
    if (visible && root_) root_->endAppearanceTransition();
}

void Window::startOverWithRootViewController(std::shared_ptr<ViewController> root) {
    dropRootStack();
    // Removing a view changes the list of subviews, so the loop walks a copy.
    for (const ViewPtr& view : std::vector<ViewPtr>(subviews())) view->removeFromSuperview();
    // A finger still down on a view that has left acts on nothing when it lifts.
    EventDispatch::sharedInstance().cancelTouchIn(*this);
    setRootViewController(std::move(root));
}

void Window::dropRootStack() {
    const auto old = root_;
    if (!old) return;
    // Bottom up; a transition in flight ends first, which may change what a screen presents.
    std::vector<std::shared_ptr<ViewController>> stack;
    // Each transition is completed before the next presented screen is read.
    for (auto screen = old; screen; screen = screen->presented_) {
        screen->completePendingTransition();
        stack.push_back(screen);
    }
    std::vector<std::shared_ptr<ViewController>> shown;
    // The screens to tell are all chosen before any callback runs, topmost first; a covered screen
    // is left out.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (isShowing((*it)->appearanceState())) shown.push_back(*it);
    for (const auto& screen : shown) screen->beginAppearanceTransition(false, false);
    ViewController::dropPresentationChain(old, this);
    for (const auto& screen : shown) screen->endAppearanceTransition();
    root_.reset();
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
    // A root already showing is not told again, so a repeated call is harmless to it.
    if (root_ && !isShowing(root_->appearanceState())) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

void Window::makeKeyWindow() {
    Application::shared().setKeyWindow(this);
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow().get() == this;
}

std::shared_ptr<Responder> Window::nextResponder() const {
    // The application lives as long as the process: a pointer that owns nothing.
    return std::shared_ptr<Responder>(std::shared_ptr<Responder>(), &Application::shared());
}

}  // namespace sys
