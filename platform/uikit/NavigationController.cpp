/*
 * Keeps an ordered stack of screens and shows the last one beneath a navigation bar. Pushes, pops
 * and setViewControllers build the wanted stack and hand it to transitionTo, which compares it
 * with the current children, updates children and bar at once, and leaves the closing callbacks to
 * a completion passed to runTransition. Popped screens wait in leaving_ until that completion
 * unlinks them. Transitions, layout passes and appearance forwarding share contentFrameFor for
 * placement, so a stack built before the view is loaded still gets its top screen installed when
 * it appears.
 */
#include "platform/uikit/NavigationController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"

namespace sys {

namespace {

// The navigation controller's own view: every layout places the bar and the top screen.
class NavigationView final : public View {
public:
    using View::View;

    void layoutSubviews() override {
        // A null or different owner fails the cast, and the layout pass then does nothing.
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(viewController()))
            navigation->layoutContent();
    }
};

bool contains(const std::vector<ViewController::Ptr>& list, const ViewController::Ptr& c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

}  // namespace

NavigationController::NavigationController()
    : bar_(std::make_shared<NavigationBar>(
          Rect{0, 20, Screen::main().bounds().width(), NavigationBar::kHeight})) {}

NavigationController::NavigationController(Ptr rootViewController) : NavigationController() {
    // A null root leaves an empty stack. Otherwise the root goes in directly rather than through
    // transitionTo, so there is no transition and no moving flag is set.
    if (!rootViewController) return;
    rootViewController->willMoveToParentViewController(this);
    setChildren({rootViewController});
    bar_->setItems({rootViewController->navigationItem()});
    rootViewController->didMoveToParentViewController(this);
}

NavigationController::~NavigationController() {
    // Screens in leaving_ are no longer children but still link to this controller, so the link is
    // cut here when destruction comes before their transition ends.
    for (const Ptr& leaving : leaving_) unlinkChild(*leaving);
}

// ---- Stack

NavigationController::Ptr NavigationController::topViewController() const {
    const auto& stack = viewControllers();
    return stack.empty() ? nullptr : stack.back();
}

NavigationController::Ptr NavigationController::visibleViewController() const {
    // Follows the chain of presentations to its end: with M over the stack and N over M, the
    // answer is N.
    if (auto presented = presentedViewController()) {
        while (auto above = presented->presentedViewController()) presented = above;
        return presented;
    }
    return topViewController();
}

void NavigationController::pushViewController(Ptr controller, bool animated) {
    if (!controller) return;
    if (contains(viewControllers(), controller) || controller->parentViewController() ||
        controller->presentingViewController()) {
        Log::write("pushViewController ignored: " + controller->className() + " is already shown");
        return;
    }
    // Works on a copy, because viewControllers() refers to the live child list, which transitionTo
    // must find unchanged to work out the difference.
    auto stack = viewControllers();
    stack.push_back(std::move(controller));
    transitionTo(std::move(stack), animated);
}

NavigationController::Ptr NavigationController::popViewControllerAnimated(bool animated) {
    auto stack = viewControllers();
    if (stack.size() < 2) return nullptr;
    Ptr popped = stack.back();
    stack.pop_back();
    transitionTo(std::move(stack), animated);
    return popped;
}

std::vector<NavigationController::Ptr> NavigationController::popToRootViewControllerAnimated(
    bool animated) {
    const auto& stack = viewControllers();
    if (stack.size() < 2) return {};
    return popToViewController(stack.front(), animated);
}

std::vector<NavigationController::Ptr> NavigationController::popToViewController(
    const Ptr& controller, bool animated) {
    const auto stack = viewControllers();
    const auto at = std::find(stack.begin(), stack.end(), controller);
    // Nothing lies above the top screen, so naming it gives the same empty answer as a screen
    // outside the stack. For [A, B, C] and A, popped becomes [B, C] and the new stack [A].
    if (at == stack.end() || at + 1 == stack.end()) return {};
    std::vector<Ptr> popped(at + 1, stack.end());
    // `controller` must not be read after this call: popToRootViewControllerAnimated passes a
    // reference into the live child list, which transitionTo replaces.
    transitionTo(std::vector<Ptr>(stack.begin(), at + 1), animated);
    return popped;
}

void NavigationController::setViewControllers(std::vector<Ptr> controllers, bool animated) {
    std::vector<Ptr> stack;
    // The first occurrence keeps its place: {A, null, B, A} becomes {A, B}.
    for (Ptr& c : controllers)
        if (c && !contains(stack, c)) stack.push_back(std::move(c));
    transitionTo(std::move(stack), animated);
}

NavigationController::Ptr NavigationController::performInteractivePop() {
    // An ordinary pop during a transition finishes it first; the swipe is refused instead.
    if (!interactivePopEnabled_ || isTransitioning()) return nullptr;
    return popViewControllerAnimated(true);
}

void NavigationController::transitionTo(std::vector<Ptr> stack, bool animated) {
    // Runs before the old stack is read, since finishing the earlier change calls back into
    // screens and the delegate, which may alter the stack.
    completePendingTransition();
    const std::vector<Ptr> old = viewControllers();
    const Ptr oldTop = old.empty() ? nullptr : old.back();
    const Ptr newTop = stack.empty() ? nullptr : stack.back();
    // From [A, B, C] to [A, D], added is [D], removed is [B, C], and the top goes from C to D. B
    // gets parent callbacks but no appearance callbacks.
    std::vector<Ptr> added, removed;
    for (const Ptr& c : stack)
        if (!contains(old, c)) added.push_back(c);
    for (const Ptr& c : old)
        if (!contains(stack, c)) removed.push_back(c);

    for (const Ptr& c : added) {
        // pushViewController turns away a screen that has a parent, but setViewControllers does
        // not, so such a screen is taken out of its old container here.
        if (c->parentViewController()) c->removeFromParentViewController();
        c->willMoveToParentViewController(this);
    }
    for (const Ptr& c : removed) c->willMoveToParentViewController(nullptr);
    // A leaving screen keeps its link to this controller until it has disappeared.
    for (const Ptr& c : removed) detachChild(c.get(), true);
    setChildren(stack);
    leaving_.insert(leaving_.end(), removed.begin(), removed.end());
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (const Ptr& c : stack) items.push_back(c->navigationItem());
    bar_->setItems(std::move(items), animated);

    // Removing or adding screens below an unchanged top alters the children and the bar but runs
    // no appearance cycle.
    const bool topChanges = oldTop != newTop;
    const bool visible = topChanges && newTop && isShowing(appearanceState());
    const auto observer = delegate();
    if (visible && observer) observer->willShowViewController(*this, *newTop, animated);
    if (visible) {
        // Loads the new view first, so its viewDidLoad comes before the old top's
        // viewWillDisappear.
        newTop->view();
        if (oldTop) {
            // On a push the old top stays in the stack and is not marked as moving; on a pop it is
            // in removed and is.
            oldTop->setMovingFromParent(contains(removed, oldTop));
            oldTop->beginAppearanceTransition(false, animated);
        }
        newTop->setMovingToParent(contains(added, newTop));
        newTop->beginAppearanceTransition(true, animated);
    }
    // On a pop the new view goes beneath the leaving one, on a push above the old one. With no
    // view loaded yet, willForwardAppearance does the installing later.
    if (topChanges && newTop && isViewLoaded())
        installView(newTop, contains(removed, oldTop) ? oldTop : nullptr);

    runTransition(animated && visible,
                  [this, oldTop, newTop, removed, added, topChanges, visible, animated] {
                      // The old view is taken out only while it still sits in this container; it
                      // may have been moved elsewhere meanwhile.
                      if (topChanges && oldTop && oldTop->isViewLoaded() &&
                          oldTop->viewIfLoaded()->superview() == viewIfLoaded())
                          oldTop->viewIfLoaded()->removeFromSuperview();
                      // Unlinking comes before endAppearanceTransition, so a popped screen still
                      // finds its navigation controller in viewWillDisappear but no longer in
                      // viewDidDisappear.
                      for (const Ptr& c : removed) {
                          unlinkChild(*c);
                          std::erase(leaving_, c);
                      }
                      if (visible) {
                          if (oldTop) oldTop->endAppearanceTransition();
                          newTop->endAppearanceTransition();
                      }
                      for (const Ptr& c : removed) c->didMoveToParentViewController(nullptr);
                      for (const Ptr& c : added) c->didMoveToParentViewController(this);
                      // Fetched again because the weakly held delegate may be gone or replaced by
                      // the time an animated change ends.
                      const auto observer = delegate();
                      if (visible && observer)
                          observer->didShowViewController(*this, *newTop, animated);
                  });
}

// ---- Views and layout

void NavigationController::loadView() {
    auto container = std::make_shared<NavigationView>(Screen::main().bounds());
    container->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setView(container);
    container->addSubview(bar_);
    // The controller owns the bar, so a strong pointer in the bar's action would form a cycle and
    // keep both alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    bar_->setBackAction([weak] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
            self->popViewControllerAnimated(true);
    });
    layoutContent();
}

void NavigationController::installView(const Ptr& controller, const Ptr& covering) {
    const ViewPtr container = view();
    const ViewPtr shown = controller->view();
    // A view already in the container keeps its place in the order and just gets a new frame.
    if (shown->superview() != container) {
        const ViewPtr coveringView = covering ? covering->viewIfLoaded() : nullptr;
        if (coveringView && coveringView->superview() == container) {
            container->insertSubviewBelow(shown, coveringView.get());
        } else {
            container->insertSubviewBelow(shown, bar_.get());
        }
    }
    shown->setFrame(contentFrameFor(*controller));
}

Rect NavigationController::contentFrameFor(const ViewController& controller) const {
    const ViewPtr own = viewIfLoaded();
    const Rect bounds = own ? own->bounds() : Screen::main().bounds();
    if (barHidden_) return bounds;
    if ((controller.edgesForExtendedLayout() & RectEdgeTop) && bar_->isTranslucent()) return bounds;
    // With a 20 point status bar and the 44 point bar, top is 64, so a 568 point high view leaves
    // 504. The clamp keeps a very short view from getting a negative height.
    const double top = Application::shared().statusBarFrame().height() + NavigationBar::kHeight;
    return {bounds.x(), bounds.y() + top, bounds.width(), std::max(0.0, bounds.height() - top)};
}

void NavigationController::layoutContent() {
    const ViewPtr own = viewIfLoaded();
    if (!own) return;
    const Rect bounds = own->bounds();
    bar_->setFrame({bounds.x(), bounds.y() + Application::shared().statusBarFrame().height(),
                    bounds.width(), NavigationBar::kHeight});
    bar_->setHidden(barHidden_);
    // A top view that is not loaded or not yet installed is skipped, so layout does not force it
    // to load.
    if (const Ptr top = topViewController();
        top && top->isViewLoaded() && top->viewIfLoaded()->superview() == own)
        top->viewIfLoaded()->setFrame(contentFrameFor(*top));
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // The bar's slide is not modelled: its final state holds from the call on.
    (void)animated;
    barHidden_ = hidden;
    layoutContent();
}

// ---- Appearance

std::vector<NavigationController::Ptr> NavigationController::childrenForAppearance() const {
    if (const Ptr top = topViewController()) return {top};
    return {};
}

void NavigationController::willForwardAppearance(bool appearing) {
    if (!appearing) return;
    // Catches up on changes made before the view was loaded, when transitionTo skipped
    // installView.
    if (const Ptr top = topViewController()) installView(top, nullptr);
}

}  // namespace sys
