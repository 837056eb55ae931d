/*
 * Loads a screen's view on demand, links screens into parent/child and presenter/presented trees,
 * and sends appearance callbacks down them. Presenting and dismissing first climb to the outermost
 * container, so modal links live on roots and not on the contained screen that asked. A change of
 * screen has two halves: beginAppearanceTransition sends the "will" calls at once, and a closure
 * given to runTransition later cuts links, moves views and sends the "did" calls. The appearance
 * state decides which callbacks are due, so each begin that took effect needs its end.
 */
#include "platform/uikit/ViewController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"

namespace sys {

namespace {

// The default root view: every layout of it runs its controller's layout hooks around it.
class ControllerRootView final : public View {
public:
    using View::View;

    // The controller is fetched once, so both hooks reach the same one even if the layout hands
    // this view to another controller.
    void layoutSubviews() override {
        const auto controller = viewController();
        if (controller) controller->viewWillLayoutSubviews();
        View::layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
};

// Shared by dissolve and finishDismissal, which needs the same key to take a held fade off again.
constexpr const char* kDissolveKey = "modalTransition.crossDissolve";

// A cross-dissolve's fade of the presented view's opacity over the transition. A fade out is
// kept at its end until the transition takes the view away.
void dissolve(View& view, double from, double to) {
    auto fade = BasicAnimation::withKeyPath("opacity");
    fade->setFromValue(AnimationValue(from));
    fade->setToValue(AnimationValue(to));
    fade->setDuration(ViewController::kTransitionDuration);
    fade->setTimingFunction(MediaTimingFunction::EaseInEaseOut);
    // The animation leaves the view's own alpha alone. Without the hold, a view faded from 1 to 0
    // would jump back to 1 between the fade's end and its removal from the window.
    if (to < from) {
        fade->setFillMode(FillMode::Forwards);
        fade->setRemovedOnCompletion(false);
    }
    view.addAnimation(std::move(fade), kDissolveKey);
}

// Returns void so that a caller can log and leave in one statement. A refused presentation does
// not run its completion.
void refuse(const std::string& why) {
    Log::write("presentViewController refused: " + why);
}

}  // namespace

ViewController::ViewController() = default;

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

// A transition still pending is dropped without running its finish closure. Children can outlive
// this controller through other owners, so their raw parent pointers are cleared, except where a
// child already belongs to another parent.
ViewController::~ViewController() {
    if (pendingTask_ != 0) RunLoop::main().cancel(pendingTask_);
    for (const Ptr& child : children_)
        if (child->parent_ == this) child->parent_ = nullptr;
}

// ---- View

ViewPtr ViewController::view() {
    if (!view_) {
        // A screen made without Object::make finishes its construction before its view loads.
        completeInit();
        loadView();
        // An override of loadView may set no view. The qualified call then skips the override and
        // builds the standard view, so viewDidLoad has a view to work with.
        if (!view_) ViewController::loadView();
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(ViewPtr view) {
    // The old view is unlinked only while it still names this controller; one already taken over
    // by another keeps its new link.
    if (view_ && view_->viewController().get() == this) view_->setViewController({});
    view_ = std::move(view);
    if (view_) view_->setViewController(weak_from_this());
}

void ViewController::loadView() {
    if (!nibName_.empty()) {
        auto views = Nib::loadNibNamed(nibName_, this);
        // A builder that yields no views, or a null first one, falls through to the plain root
        // view.
        if (!views.empty() && views.front()) {
            setView(views.front());
            return;
        }
    }
    auto root = std::make_shared<ControllerRootView>(Screen::main().bounds());
    root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setView(std::move(root));
}

// Forces a layout with exactly one pair of hooks. The default root view calls them from its own
// layoutSubviews, so calling them here too would double them; other views need them sent from
// here.
void ViewController::layoutViewNow() {
    if (!view_) return;
    view_->setNeedsLayout();
    if (dynamic_cast<ControllerRootView*>(view_.get())) {
        view_->layoutIfNeeded();
        return;
    }
    viewWillLayoutSubviews();
    view_->layoutIfNeeded();
    viewDidLayoutSubviews();
}

// ---- Title and bars

void ViewController::setTitle(std::string title) {
    title_ = std::move(title);
    navigationItem()->setTitle(title_);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>(title_);
    return navigationItem_;
}

void ViewController::setEditing(bool editing, bool animated) {
    (void)animated;
    editing_ = editing;
}

// ---- Containment

void ViewController::addChildViewController(Ptr child) {
    if (!child || child.get() == this || child->parentViewController().get() == this) return;
    // A child that changes parents first gets didMove with null from the old one, then willMove
    // with the new one, and is in one list at a time.
    if (child->parentViewController()) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    attachChild(child);
}

void ViewController::removeFromParentViewController() {
    const auto parent = parentViewController();
    if (!parent) return;
    // The parent's list may hold the last reference; this one keeps the object alive for the
    // callback below.
    const Ptr keep = shared_from_this();
    parent->detachChild(this);
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<ViewController> ViewController::parentViewController() const {
    // Turns the raw pointer into an owning one. The result is null too when no shared pointer owns
    // the parent, as during its destruction.
    return parent_ ? parent_->weak_from_this().lock() : nullptr;
}

void ViewController::attachChild(const Ptr& child) {
    children_.push_back(child);
    child->parent_ = this;
}

void ViewController::detachChild(const ViewController* child, bool keepLink) {
    const auto it = std::find_if(children_.begin(), children_.end(),
                                 [&](const Ptr& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // Must come before the erase, which may destroy the child.
    if (!keepLink) (*it)->parent_ = nullptr;
    children_.erase(it);
}

void ViewController::unlinkChild(ViewController& child) {
    // A popped screen may have joined another parent before its transition ended; that newer link
    // is left alone.
    if (child.parent_ == this) child.parent_ = nullptr;
}

void ViewController::setChildren(std::vector<Ptr> children) {
    // Links only the new list. A child left out of it keeps its parent pointer until unlinkChild
    // or another parent changes it.
    children_ = std::move(children);
    for (const Ptr& child : children_) child->parent_ = this;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Starts at the parent, so a navigation controller does not find itself here, only one that
    // encloses it.
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(p)) return navigation;
    return nullptr;
}

ViewController::Ptr ViewController::rootAncestor() {
    Ptr root = shared_from_this();
    while (auto up = root->parentViewController()) root = up;
    return root;
}

ViewController::Ptr ViewController::topPresented() {
    Ptr top = shared_from_this();
    while (top->presented_) top = top->presented_;
    return top;
}

// ---- Modal presentation

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    const ViewController* root = this;
    while (root->parent_) root = root->parent_;
    return root->presented_;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    // The link is stored on the presented container, so a screen nested inside it finds the
    // presenter by climbing.
    for (const ViewController* c = this; c; c = c->parent_)
        if (auto presenting = c->presenting_.lock()) return presenting;
    return nullptr;
}

void ViewController::presentViewController(Ptr controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller) return;
    const Ptr presenter = rootAncestor();
    // A pending dismissal holds presented_ until its closure runs. Finishing it first lets a
    // screen be presented right after an animated dismissal instead of being refused.
    presenter->completePendingTransition();
    if (presenter->presented_) {
        return refuse(presenter->className() + " already presents " +
                      presenter->presented_->className());
    }
    if (controller == presenter || controller->parentViewController() ||
        controller->presenting_.lock()) {
        return refuse(controller->className() + " is already on screen");
    }
    const auto window = presenter->view_ ? presenter->view_->window() : nullptr;
    if (!window) return refuse(presenter->className() + " is in no window");

    // Both links are set before the view loads, so the new screen's viewDidLoad can already ask
    // who presents it.
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    const ViewPtr shown = controller->view();
    shown->setFrame(window->bounds());
    shown->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    window->addSubview(shown);

    // When the presenter is not showing, neither screen gets appearance calls and the closure runs
    // at once, even if animation was asked for.
    const bool visible = isShowing(presenter->appearance_);
    // Over the current context the presenter stays on screen and keeps its appearance.
    const bool covers =
        controller->modalPresentationStyle_ != ModalPresentationStyle::OverCurrentContext &&
        presenter->modalPresentationStyle_ != ModalPresentationStyle::CurrentContext;
    if (visible) {
        if (covers) presenter->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    if (animated && visible &&
        controller->modalTransitionStyle_ == ModalTransitionStyle::CrossDissolve) {
        // Fades to the view's own alpha: a view set to 0.8 goes from 0 to 0.8 and does not jump
        // when the animation ends.
        dissolve(*shown, 0, shown->alpha());
    }
    // The transition belongs to the presenter and runs through it: a plain pointer back to
    // it keeps the pending transition from owning its owner.
    presenter->runTransition(animated && visible, [presenter = presenter.get(), controller, visible,
                                                   covers, completion = std::move(completion)] {
        // Full-screen presentation: the covered stack leaves the window until the dismissal.
        if (covers && presenter->presented_ == controller && presenter->view_)
            presenter->view_->removeFromSuperview();
        if (visible) {
            if (covers) presenter->endAppearanceTransition();
            controller->endAppearanceTransition();
        }
        // Runs last, when links and states are settled, so it can itself present or dismiss.
        if (completion) completion();
    });
}

void ViewController::dismissViewControllerAnimated(bool animated,
                                                   std::function<void()> completion) {
    const Ptr root = rootAncestor();
    // If A presents B and B presents C, a call on A removes B and C, a call on B removes C, and a
    // call on C, which presents nothing, also removes C through its presenter B.
    const Ptr presenter = root->presented_ ? root : root->presenting_.lock();
    if (!presenter) return;
    presenter->completePendingTransition();
    // Read after the pending transition has finished, because that may have been a dismissal that
    // emptied presented_.
    const Ptr presented = presenter->presented_;
    if (!presented) return;
    const Ptr top = presented->topPresented();

    if (const auto window = presented->view_ ? presented->view_->window() : nullptr) {
        const ViewPtr back = presenter->view();
        // A covered presenter left the window when the presentation ended. It returns beneath the
        // departing screen before any fade starts, at the very bottom if it is the window's root.
        if (!back->superview()) {
            if (window->rootViewController() == presenter) {
                window->insertSubview(back, 0);
            } else {
                window->insertSubviewBelow(back, presented->view_.get());
            }
            // The window's bounds may have changed while this view was out of it.
            back->setFrame(window->bounds());
        }
    }
    presenter->finishDismissal(presented, top, animated, std::move(completion));
}

void ViewController::finishDismissal(const Ptr& presented, const Ptr& top, bool animated,
                                     std::function<void()> completion) {
    ViewController* const owner = this;
    // Judged by the last screen of the chain, as those between may be covered. With A, B and C all
    // full screen, dismissing from A sends disappearance calls to C and appearance calls to A, but
    // none to B.
    const bool visible = isShowing(top->appearance_);
    // A presenter that stayed on screen (over the current context) does not appear again.
    const bool reappears = !isShowing(appearance_);
    if (visible) {
        top->beginAppearanceTransition(false, animated);
        if (reappears) beginAppearanceTransition(true, animated);
    }
    const bool dissolves = animated && visible && presented->view_ &&
                           presented->modalTransitionStyle_ == ModalTransitionStyle::CrossDissolve;
    if (dissolves) dissolve(*presented->view_, presented->view_->alpha(), 0);
    runTransition(animated && visible, [owner, presented, top, visible, reappears, dissolves,
                                        completion = std::move(completion)] {
        dropPresentationChain(presented);
        // Done after the view has left its superview, since lifting the held fade restores the
        // view's own opacity. It also leaves the view visible for a later presentation.
        if (dissolves && presented->view_) presented->view_->removeAnimation(kDissolveKey);
        owner->presented_.reset();
        if (visible) {
            top->endAppearanceTransition();
            if (reappears) owner->endAppearanceTransition();
        }
        if (completion) completion();
    });
}

void ViewController::dropPresentationChain(const Ptr& first, const View* container) {
    // The chain is collected before any link is cut, because cutting presented_ loses the way to
    // the next screen. The list also keeps the screens alive during the loop.
    std::vector<Ptr> chain;
    for (Ptr c = first; c; c = c->presented_) chain.push_back(c);
    for (const Ptr& c : chain) {
        // With a container given, views that sit elsewhere stay where they are, but their links
        // are still cut.
        if (c->view_ && (!container || c->view_->superview().get() == container))
            c->view_->removeFromSuperview();
        c->presented_.reset();
        c->presenting_.reset();
    }
}

// ---- Appearance

std::vector<ViewController::Ptr> ViewController::childrenForAppearance() const {
    std::vector<Ptr> shown;
    if (!view_) return shown;
    for (const Ptr& child : children_)
        if (child->view_ && child->view_->isDescendantOf(view_.get())) shown.push_back(child);
    return shown;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        if (isShowing(appearance_)) return;
        // Loaded before the state changes, so viewDidLoad still sees the earlier appearance state.
        view();
        appearance_ = AppearanceState::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
        willForwardAppearance(true);
        for (const Ptr& child : childrenForAppearance())
            child->beginAppearanceTransition(true, animated);
        // Comes after the children's turn, so views installed by willForwardAppearance or
        // viewWillAppear are part of this layout.
        layoutViewNow();
        return;
    }
    // A screen still Appearing passes this test and turns straight to Disappearing, so an
    // interrupted appearance gets viewWillDisappear without a viewDidAppear.
    if (!isShowing(appearance_)) return;
    appearance_ = AppearanceState::Disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
    willForwardAppearance(false);
    for (const Ptr& child : childrenForAppearance())
        child->beginAppearanceTransition(false, animated);
}

void ViewController::endAppearanceTransition() {
    // Copied first, because a callback below may begin another transition and overwrite the field.
    const bool animated = appearanceAnimated_;
    if (appearance_ == AppearanceState::Appearing) {
        appearance_ = AppearanceState::Appeared;
        viewDidAppear(animated);
        for (const Ptr& child : childrenForAppearance()) child->endAppearanceTransition();
        // Cleared after the callbacks, so viewDidAppear can still tell a push from a plain return
        // to the screen.
        movingToParent_ = false;
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(animated);
        for (const Ptr& child : childrenForAppearance()) child->endAppearanceTransition();
        movingFromParent_ = false;
    }
}

// ---- Transitions

void ViewController::runTransition(bool animated, std::function<void()> finish) {
    completePendingTransition();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The timer reaches this object through a weak pointer. With no shared owner it could never do
    // so, and the closure would be lost, so it runs now.
    if (!animated || weak.expired()) {
        finish();
        return;
    }
    pendingFinish_ = std::move(finish);
    pendingTask_ = RunLoop::main().postAfter(kTransitionDuration, unbound([weak] {
                                                 if (auto self = weak.lock()) {
                                                     // The task is already running, so its id is zeroed
                                                     // to keep completePendingTransition from cancelling
                                                     // it.
                                                     self->pendingTask_ = 0;
                                                     self->completePendingTransition();
                                                 }
                                             }));
}

void ViewController::completePendingTransition() {
    if (!pendingFinish_) return;
    if (pendingTask_ != 0) RunLoop::main().cancel(pendingTask_);
    pendingTask_ = 0;
    // Moved out and cleared before the call, since the closure may start or complete another
    // transition on this controller. Left in place, it would run a second time.
    auto finish = std::move(pendingFinish_);
    pendingFinish_ = nullptr;
    finish();
}

// ---- Responder chain

std::shared_ptr<Responder> ViewController::nextResponder() const {
    if (view_)
        if (auto superview = view_->superview()) return superview;
    // Reached when the view is not loaded or has no superview. A contained screen answers with its
    // parent, so events climb to the outermost container before crossing to the presenter.
    if (auto parent = parentViewController()) return parent;
    return presenting_.lock();
}

}  // namespace sys
