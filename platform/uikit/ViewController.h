#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Responder.h"
#include "platform/uikit/View.h"

namespace sys {

class NavigationController;
class NavigationItem;

// The edges along which a screen's view extends under translucent bars.
enum RectEdge : unsigned {
    RectEdgeNone = 0,
    RectEdgeTop = 1 << 0,
    RectEdgeLeft = 1 << 1,
    RectEdgeBottom = 1 << 2,
    RectEdgeRight = 1 << 3,
    RectEdgeAll = RectEdgeTop | RectEdgeLeft | RectEdgeBottom | RectEdgeRight,
};

// How a presented screen covers the one that presents it. Only the values the toolkit tells
// apart are named; the others behave as FullScreen.
enum class ModalPresentationStyle : int {
    FullScreen = 0,
    // On the presenter: what it presents leaves it on screen (the older form of the next).
    CurrentContext = 3,
    // On the presented screen: the screens below stay in the window and keep their appearance
    // state, so a screen with a see-through background shows them.
    OverCurrentContext = 6,
};

// How an animated presentation brings a screen in and its dismissal takes it away. Only the
// values the toolkit tells apart are named; the others behave as CoverVertical.
enum class ModalTransitionStyle : int {
    // The screen comes in and leaves at once, when the transition's time is up.
    CoverVertical = 0,
    // The screen fades in over the one below (its opacity 0 to 1 through the transition) and
    // fades out again on dismissal.
    CrossDissolve = 2,
};

// Where a screen stands in its appearance cycle.
enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

// On screen or on its way there.
inline bool isShowing(AppearanceState state) {
    return state == AppearanceState::Appearing || state == AppearanceState::Appeared;
}

// A screen: a lazily loaded view and the appearance cycle that containers (navigation
// controllers, windows, modal presentation) drive. Make it with ViewController::make<T>(...)
// (Object::make), which runs afterInit() once it is held by a shared pointer.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    using Ptr = std::shared_ptr<ViewController>;

    // How long an animated push, pop, presentation or dismissal takes on the clock.
    static constexpr double kTransitionDuration = 0.35;

    ViewController();
    // With the name of an interface builder (Nib) that makes the view.
    explicit ViewController(std::string nibName);
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // ---- View
    // Loads the view on first use: loadView(), then viewDidLoad(), once.
    ViewPtr view();
    ViewPtr viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    // Replaces the view; the new one answers this controller as its next responder.
    void setView(ViewPtr view);
    const std::string& nibName() const { return nibName_; }

    // Makes the view: the first top-level view of the named builder when there is one,
    // otherwise a plain view with the screen's bounds that resizes with its container.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // Around every layout of the view (after viewWillAppear on each appearance, and whenever
    // the view is laid out again).
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}

    // ---- Title and bars
    const std::string& title() const { return title_; }
    // Also becomes the navigation item's title.
    virtual void setTitle(std::string title);
    // Created on first use, titled with the screen's title.
    std::shared_ptr<NavigationItem> navigationItem();
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    // RectEdge bits; RectEdgeAll by default (the view reaches under a translucent bar).
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned edges) { edgesForExtendedLayout_ = edges; }
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);

    // ---- Containment
    std::shared_ptr<ViewController> parentViewController() const;
    const std::vector<Ptr>& childViewControllers() const { return children_; }
    // Calls child->willMoveToParentViewController(this); the caller calls didMove... itself.
    void addChildViewController(Ptr child);
    // Calls didMoveToParentViewController(nullptr); the caller calls willMove... first.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
    // The nearest navigation controller among the ancestors.
    std::shared_ptr<NavigationController> navigationController() const;
    // True from viewWillAppear to viewDidAppear of a push, and from viewWillDisappear to
    // viewDidDisappear of a pop.
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }

    // ---- Modal presentation
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) {
        modalPresentationStyle_ = style;
    }
    ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { modalTransitionStyle_ = style; }
    // Presents `controller` full screen over the window of this screen's stack (from the
    // outermost container). Refused (and logged) when that container already presents one,
    // when `controller` is already presented or contained, or when this stack is in no window.
    void presentViewController(Ptr controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this screen's outermost container presents; when it presents nothing and
    // is itself presented, that container itself. Nothing happens when nothing is presented.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    // What this screen's outermost container presents.
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;

    // ---- Appearance, driven by containers and windows
    // Sends viewWillAppear/viewWillDisappear (loading the view first) and forwards to the
    // children; a transition towards the state the screen is already in or heading to is
    // ignored.
    void beginAppearanceTransition(bool appearing, bool animated);
    // Sends the matching viewDidAppear/viewDidDisappear and forwards to the children.
    void endAppearanceTransition();
    AppearanceState appearanceState() const { return appearance_; }
    // The hooks around a layout of the view, for views that are not the default root view.
    void layoutViewNow();

    // The view's superview; without one the parent, then the presenting screen.
    std::shared_ptr<Responder> nextResponder() const override;

protected:
    // The children that appear and disappear with this screen: by default those whose views
    // are inside this screen's view.
    virtual std::vector<Ptr> childrenForAppearance() const;
    // Called before the appearance is forwarded to the children (containers install views).
    virtual void willForwardAppearance(bool appearing) { (void)appearing; }

    // Containers that keep their own list of children (a navigation stack).
    void attachChild(const Ptr& child);
    // Takes the child off the list; `keepLink` leaves its parent link until unlinkChild (a
    // popped screen still knows its navigation controller while it disappears).
    void detachChild(const ViewController* child, bool keepLink = false);
    void unlinkChild(ViewController& child);
    // Replaces the list of children, linking the new ones to this controller.
    void setChildren(std::vector<Ptr> children);
    void setMovingToParent(bool moving) { movingToParent_ = moving; }
    void setMovingFromParent(bool moving) { movingFromParent_ = moving; }

    // One transition at a time per controller: starting one completes the pending one first.
    // `finish` runs at once when not animated, else after kTransitionDuration on the clock.
    void runTransition(bool animated, std::function<void()> finish);
    void completePendingTransition();
    bool isTransitioning() const { return static_cast<bool>(pendingFinish_); }

private:
    friend class Window;
    friend class NavigationController;

    // The outermost container of this screen (itself when it has no parent).
    Ptr rootAncestor();
    // The last screen of the chain this screen presents (itself when it presents nothing).
    Ptr topPresented();
    void finishDismissal(const Ptr& presented, const Ptr& top, bool animated,
                         std::function<void()> completion);
    // Takes `first` and the screens it presents (in turn) off the screen: their views leave
    // `container` (any superview when null) and their presentation links are cut.
    static void dropPresentationChain(const Ptr& first, const View* container = nullptr);

    ViewPtr view_;
    std::string nibName_;
    std::string title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    bool hidesBottomBarWhenPushed_ = false;
    unsigned edgesForExtendedLayout_ = RectEdgeAll;
    bool editing_ = false;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;

    // Cleared by the parent when it lets the child go or is destroyed.
    ViewController* parent_ = nullptr;
    std::vector<Ptr> children_;
    bool movingToParent_ = false;
    bool movingFromParent_ = false;

    Ptr presented_;
    std::weak_ptr<ViewController> presenting_;

    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool appearanceAnimated_ = false;

    std::function<void()> pendingFinish_;
    RunLoop::TaskId pendingTask_ = 0;
};

}  // namespace sys
