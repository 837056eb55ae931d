#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/NavigationBar.h"
#include "platform/uikit/ViewController.h"

namespace sys {

class NavigationController;

// Optional answers; called around every change of the screen on top while the stack shows.
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController& navigation,
                                        ViewController& controller, bool animated) {
        (void)navigation;
        (void)controller;
        (void)animated;
    }
    virtual void didShowViewController(NavigationController& navigation, ViewController& controller,
                                       bool animated) {
        (void)navigation;
        (void)controller;
        (void)animated;
    }
};

// A stack of screens under a navigation bar. The stack changes at once; an animated change of
// the screen on top finishes kTransitionDuration later on the clock (the old top's
// viewDidDisappear and the new top's viewDidAppear), an unanimated one at once. A change that
// starts while another is in flight finishes that one first.
//
// Layout: the controller's view fills its container; the bar lies at the top below the status
// bar (20 + 44 points). A screen whose edgesForExtendedLayout includes the top edge gets the
// full view under a translucent bar; otherwise (or under an opaque bar) its view starts below
// the bar. With the bar hidden every screen gets the full view.
class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(Ptr rootViewController);
    ~NavigationController() override;

    // Pushing a screen that is already in the stack (or in another container) is ignored.
    void pushViewController(Ptr controller, bool animated);
    // The popped screen; none when only the root is left (the root is never popped).
    Ptr popViewControllerAnimated(bool animated);
    // The popped screens, bottom first.
    std::vector<Ptr> popToRootViewControllerAnimated(bool animated);
    // Empty when `controller` is not in the stack.
    std::vector<Ptr> popToViewController(const Ptr& controller, bool animated);

    const std::vector<Ptr>& viewControllers() const { return childViewControllers(); }
    // Nulls and repeats are dropped.
    void setViewControllers(std::vector<Ptr> controllers, bool animated = false);
    Ptr topViewController() const;
    // The screen presented over this stack when there is one, else the top screen.
    Ptr visibleViewController() const;

    const std::shared_ptr<NavigationBar>& navigationBar() const { return bar_; }
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);

    // The system edge swipe that pops the top screen.
    bool isInteractivePopGestureEnabled() const { return interactivePopEnabled_; }
    void setInteractivePopGestureEnabled(bool enabled) { interactivePopEnabled_ = enabled; }
    // What the edge swipe does: pops the top screen, animated, when the gesture is enabled, a
    // screen lies below and no change is in flight. Answers the popped screen.
    Ptr performInteractivePop();

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }

    // The frame a screen's view gets inside this controller's view.
    Rect contentFrameFor(const ViewController& controller) const;

    void loadView() override;
    // Places the bar and the top screen's view (run by every layout of the view).
    void layoutContent();

protected:
    std::vector<Ptr> childrenForAppearance() const override;
    void willForwardAppearance(bool appearing) override;

private:
    void transitionTo(std::vector<Ptr> stack, bool animated);
    // Puts the screen's view into this view, below `covering`'s view when given, else just
    // below the bar.
    void installView(const Ptr& controller, const Ptr& covering);

    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    bool interactivePopEnabled_ = true;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    // Screens taken off the stack whose disappearance is still in flight.
    std::vector<Ptr> leaving_;
};

}  // namespace sys
