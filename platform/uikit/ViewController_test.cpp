/*
 * Checks when a view controller loads its view, which hooks it runs and in what order, and how it
 * takes part in responder chains, containment, nibs and modal presentation. The tests drive a
 * recording subclass and compare its log and counters with exact expectations. Hooks run when a
 * window shows its root controller, so tests that need appearance first set a root and then call
 * makeKeyAndVisible(). Deferred layout is run through the fixture's loop() and transitions are
 * stepped through its clock(), so no test waits for real time.
 */
#include "platform/uikit/ViewController.h"

#include <gtest/gtest.h>

#include "platform/uikit/Animation.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Nib.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

using sys::ViewController;

// Logs the appearance and layout hooks in one list, so that a single comparison checks both which
// hooks ran and their order. Loading and memory warnings are counted apart and so do not disturb
// that list. No will-disappear hook is recorded: a screen that leaves shows up as didDisappear
// alone.
class Counting : public ViewController {
public:
    using ViewController::ViewController;
    void viewDidLoad() override { ++loads; }
    void viewWillAppear(bool) override { events.push_back("willAppear"); }
    void viewWillLayoutSubviews() override { events.push_back("willLayout"); }
    void viewDidLayoutSubviews() override { events.push_back("didLayout"); }
    void viewDidAppear(bool) override { events.push_back("didAppear"); }
    void viewDidDisappear(bool) override { events.push_back("didDisappear"); }
    void didReceiveMemoryWarning() override { ++warnings; }

    int loads = 0;
    int warnings = 0;
    std::vector<std::string> events;
    // Stays null until the nib builder registered in NibNamedControllerTakesTheBuiltViewAndOutlets
    // connects it.
    std::shared_ptr<sys::Label> titleOutlet;
};

using ViewControllerTest = testing::SandboxTest;

TEST_F(ViewControllerTest, ViewLoadsOnceOnFirstUse) {
    auto screen = std::make_shared<Counting>();
    // Asked before view(), because that call is what loads the view; the question itself must not
    // load it.
    EXPECT_FALSE(screen->isViewLoaded());
    const auto view = screen->view();
    EXPECT_TRUE(screen->isViewLoaded());
    EXPECT_EQ(screen->view(), view);
    EXPECT_EQ(screen->loads, 1);
    // With neither a nib nor a window to size it, the view gets a default frame of 320 x 568.
    EXPECT_EQ(view->frame(), (sys::Rect{0, 0, 320, 568}));
    EXPECT_EQ(view->nextResponder(), screen);
}

TEST_F(ViewControllerTest, AppearanceLaysTheViewOutBetweenWillAndDid) {
    auto screen = std::make_shared<Counting>();
    auto window = std::make_shared<sys::Window>();
    window->setRootViewController(screen);
    EXPECT_TRUE(screen->events.empty());  // the window is not shown yet
    // The first layout pass runs inside this call: all four hooks are expected before the run loop
    // has turned.
    window->makeKeyAndVisible();
    EXPECT_EQ(screen->events,
              (std::vector<std::string>{"willAppear", "willLayout", "didLayout", "didAppear"}));
    // A later layout of the view runs the hooks again.
    screen->events.clear();
    // This marks the view; the hooks follow when the loop runs. The appearance hooks must not come
    // back with them.
    screen->view()->setNeedsLayout();
    loop().runUntilIdle();
    EXPECT_EQ(screen->events, (std::vector<std::string>{"willLayout", "didLayout"}));
}

TEST_F(ViewControllerTest, ResponderChainRunsThroughControllerWindowApplicationDelegate) {
    auto screen = std::make_shared<Counting>();
    auto window = std::make_shared<sys::Window>();
    window->setRootViewController(screen);
    auto delegate = std::make_shared<sys::ApplicationDelegate>();
    sys::Application::shared().setDelegate(delegate);

    auto child = std::make_shared<sys::View>();
    screen->view()->addSubview(child);
    // A view without a controller passes on to its superview, while a controller's own view passes
    // to the controller, which then leads to the window.
    EXPECT_EQ(child->nextResponder(), screen->view());
    EXPECT_EQ(screen->view()->nextResponder(), screen);
    EXPECT_EQ(screen->nextResponder(), window);
    // Compared by address, since shared() answers a reference and not a shared pointer.
    EXPECT_EQ(window->nextResponder().get(), &sys::Application::shared());
    EXPECT_EQ(sys::Application::shared().nextResponder(), delegate);
}

TEST_F(ViewControllerTest, ChildrenInTheViewAppearWithTheirParent) {
    auto parent = std::make_shared<Counting>();
    auto inView = std::make_shared<Counting>();
    auto offView = std::make_shared<Counting>();
    // Both children go through the same containment calls, so the one difference between them is
    // whether their view sits in the parent's view.
    for (const auto& child : {inView, offView}) {
        parent->addChildViewController(child);
        child->didMoveToParentViewController(parent.get());
    }
    // Must come before the window is shown, so that the child appears as part of its parent's
    // appearance.
    parent->view()->addSubview(inView->view());
    auto window = std::make_shared<sys::Window>();
    window->setRootViewController(parent);
    window->makeKeyAndVisible();
    EXPECT_EQ(inView->appearanceState(), sys::AppearanceState::Appeared);
    EXPECT_EQ(offView->appearanceState(), sys::AppearanceState::Disappeared);

    inView->removeFromParentViewController();
    EXPECT_EQ(inView->parentViewController(), nullptr);
    EXPECT_EQ(parent->childViewControllers().size(), 1u);
}

TEST_F(ViewControllerTest, MemoryWarningReachesEveryScreenOfEveryWindow) {
    auto root = std::make_shared<Counting>();
    auto child = std::make_shared<Counting>();
    // The child's view is not added to the root's view, so the warning has to travel along
    // controllers and not along views.
    root->addChildViewController(child);
    auto modal = std::make_shared<Counting>();
    auto window = std::make_shared<sys::Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // Presented by the child and not by the root, so the warning must look for presented screens
    // below the root too. Without animation there is no transition to wait for.
    child->presentViewController(modal, false);
    sys::Application::shared().receiveMemoryWarning();
    for (const auto& screen : {root, child, modal}) EXPECT_EQ(screen->warnings, 1);
}

TEST_F(ViewControllerTest, NibNamedControllerTakesTheBuiltViewAndOutlets) {
    sys::Nib::registerBuilder("CountingScreen", [](sys::Object* owner) {
        auto root = std::make_shared<sys::View>(sys::Rect{0, 0, 320, 100});
        auto label = std::make_shared<sys::Label>();
        label->setText("从文件");
        root->addSubview(label);
        // The cast gives null for an owner of another class, or for no owner, and the builder then
        // still returns its views.
        if (auto screen = dynamic_cast<Counting*>(owner)) screen->titleOutlet = label;
        return std::vector<sys::ViewPtr>{root};
    });
    auto screen = std::make_shared<Counting>("CountingScreen");
    // The call to view() runs the builder, so it has to precede the outlet check. A height of 100
    // shows that the built view was taken, as the default one is 568 high.
    EXPECT_EQ(screen->view()->frame().height(), 100);
    // Stops the test on null: otherwise a failed text search would equal a missing outlet and the
    // next check would pass for nothing.
    ASSERT_NE(screen->titleOutlet, nullptr);
    EXPECT_EQ(screen->view()->findByText("从文件"), screen->titleOutlet);
    EXPECT_EQ(screen->loads, 1);
}

TEST_F(ViewControllerTest, UnknownNibBuildsNothing) {
    EXPECT_FALSE(sys::Nib::hasBuilder("NoSuchFile"));
    EXPECT_TRUE(sys::Nib::loadNibNamed("NoSuchFile").empty());
    // A controller naming it falls back to a plain view.
    auto screen = std::make_shared<Counting>("NoSuchFile");
    EXPECT_EQ(screen->view()->frame(), (sys::Rect{0, 0, 320, 568}));
}

TEST_F(ViewControllerTest, OverTheCurrentContextTheScreenBelowStaysAndKeepsItsAppearance) {
    struct Case {
        sys::ModalPresentationStyle presenterStyle;
        sys::ModalPresentationStyle presentedStyle;
        // True if either side asks for it: the presented screen with OverCurrentContext or the
        // presenter with CurrentContext.
        bool belowStays;
    };
    using Style = sys::ModalPresentationStyle;
    for (const Case& c : {Case{Style::FullScreen, Style::FullScreen, false},
                          Case{Style::FullScreen, Style::OverCurrentContext, true},
                          Case{Style::CurrentContext, Style::FullScreen, true}}) {
        auto below = std::make_shared<Counting>();
        below->setModalPresentationStyle(c.presenterStyle);
        auto window = std::make_shared<sys::Window>();
        window->setRootViewController(below);
        window->makeKeyAndVisible();
        auto over = std::make_shared<Counting>();
        over->setModalPresentationStyle(c.presentedStyle);
        // Drops the hooks of the first appearance, leaving those of the presentation and the
        // dismissal.
        below->events.clear();

        below->presentViewController(over, true);
        clock().advance(ViewController::kTransitionDuration);
        EXPECT_EQ(below->view()->window() != nullptr, c.belowStays);
        EXPECT_EQ(over->appearanceState(), sys::AppearanceState::Appeared);
        below->dismissViewControllerAnimated(true);
        clock().advance(ViewController::kTransitionDuration);
        EXPECT_EQ(below->view()->window(), window);
        EXPECT_EQ(over->view()->window(), nullptr);
        EXPECT_EQ(below->appearanceState(), sys::AppearanceState::Appeared);
        if (c.belowStays) {
            EXPECT_TRUE(below->events.empty()) << "no appearance callbacks below";
        } else {
            // The presentation gives didDisappear and the dismissal the other four; the view is
            // laid out anew because it had left the window.
            EXPECT_EQ(below->events,
                      (std::vector<std::string>{"didDisappear", "willAppear", "willLayout",
                                                "didLayout", "didAppear"}));
        }
    }
}

TEST_F(ViewControllerTest, ACrossDissolveFadesThePresentedScreenInAndOut) {
    using Transition = sys::ModalTransitionStyle;
    constexpr double kHalf = ViewController::kTransitionDuration / 2;
    struct Case {
        Transition style;
        bool animated;
        double atStart;  // the presented view's opacity as the presentation starts
        double atHalf;   // half-way through the presentation, and through the dismissal
    };
    for (const Case& c : {Case{Transition::CrossDissolve, true, 0, 0.5},
                          Case{Transition::CrossDissolve, false, 1, 1},
                          Case{Transition::CoverVertical, true, 1, 1}}) {
        const auto below = std::make_shared<Counting>();
        const auto window = std::make_shared<sys::Window>();
        window->setRootViewController(below);
        window->makeKeyAndVisible();
        const auto over = std::make_shared<Counting>();
        over->setModalTransitionStyle(c.style);
        // Reads the opacity on screen at the moment of the call, which a running fade moves while
        // alpha() stays at 1.
        const auto shown = [&] { return sys::Animation::presentationAlpha(*over->view()); };

        below->presentViewController(over, c.animated);
        EXPECT_NEAR(shown(), c.atStart, 1e-3);
        clock().advance(kHalf);
        EXPECT_NEAR(shown(), c.atHalf, 1e-3);
        // Depends on the animation and not on the style: CoverVertical also keeps the lower view
        // in the window until the transition ends.
        EXPECT_EQ(below->view()->window() != nullptr, c.animated) << "seen through the fade";
        clock().advance(kHalf);
        EXPECT_NEAR(shown(), 1, 1e-3);
        EXPECT_DOUBLE_EQ(over->view()->alpha(), 1) << "the model value never changes";

        below->dismissViewControllerAnimated(c.animated);
        // The fade out runs from 1 to 0, so its middle is 0.5 as well and atHalf serves both
        // directions.
        clock().advance(kHalf);
        EXPECT_NEAR(shown(), c.atHalf, 1e-3);
        clock().advance(kHalf);
        EXPECT_EQ(over->view()->window(), nullptr);
        EXPECT_NEAR(shown(), 1, 1e-3) << "nothing of the fade is left for the next presentation";
    }
}

}  // namespace
