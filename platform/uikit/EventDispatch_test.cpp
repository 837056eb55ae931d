/*
 * Drives the dispatcher through a small view tree and checks the order of what controls, views and
 * recognisers report. The fixture's root is 320 by 568 points, and a container that logs its
 * touches covers the top 400. Tests add a button, view or recogniser to that container, perform a
 * gesture and compare logs; an empty container log shows that no touch travelled up to it. Timing
 * is tested by moving clock() on, directly or through a gesture helper.
 */
#include "platform/uikit/EventDispatch.h"

#include <gtest/gtest.h>

#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/LongPressGestureRecognizer.h"
#include "platform/uikit/PanGestureRecognizer.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

using Log = std::vector<std::string>;

// Handles every touch that reaches it and writes it down.
class RecordingView : public View {
public:
    using View::View;
    Log log;
    // None of these overrides calls View's version, so a touch ends here instead of travelling on
    // to the superview.
    void touchesBegan(const std::vector<Touch>&) override { log.push_back("began"); }
    void touchesMoved(const std::vector<Touch>&) override { log.push_back("moved"); }
    void touchesEnded(const std::vector<Touch>&) override { log.push_back("ended"); }
    void touchesCancelled(const std::vector<Touch>&) override { log.push_back("cancelled"); }
};

class EventDispatchTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        root = View::make<View>(Rect{0, 0, 320, 568});
        container = View::make<RecordingView>(Rect{0, 0, 320, 400});
        root->addSubview(container);
    }

    EventDispatch& events() { return EventDispatch::sharedInstance(); }

    // The actions hold `log` by reference, so it must outlive any touch on the button. The
    // button's centre, where tap() touches it, is (150, 120).
    std::shared_ptr<Button> addButton(Log& log) {
        auto button = View::make<Button>(Rect{100, 100, 100, 40});
        const std::pair<ControlEvent, const char*> names[] = {
            {ControlEvent::TouchDown, "down"},           {ControlEvent::TouchDragInside, "in"},
            {ControlEvent::TouchDragOutside, "out"},     {ControlEvent::TouchDragEnter, "enter"},
            {ControlEvent::TouchDragExit, "exit"},       {ControlEvent::TouchUpInside, "upInside"},
            {ControlEvent::TouchUpOutside, "upOutside"}, {ControlEvent::TouchCancel, "cancel"}};
        for (const auto& [event, name] : names)
            button->addAction(event,
                              [&log, name = std::string(name)](Control&) { log.push_back(name); });
        container->addSubview(button);
        return button;
    }

    std::shared_ptr<View> root;
    std::shared_ptr<RecordingView> container;
};

TEST_F(EventDispatchTest, ControlEventsFollowTheFinger) {
    // The button spans x 100..200, y 100..140; a finger within 70 points still counts as inside.
    struct Case {
        const char* name;
        std::vector<Point> moves;
        Point up;
        Log expected;
    };
    // A finger at y 190 is 50 points below the button's edge at 140 and still inside; at y 300 it
    // is 160 below and outside. One move across that limit logs both "exit" and "out", and one
    // back logs "enter" and "in".
    const Case cases[] = {
        {"tap", {}, {150, 120}, {"down", "upInside"}},
        {"slop", {{150, 190}}, {150, 190}, {"down", "in", "upInside"}},
        {"away", {{150, 300}}, {150, 300}, {"down", "exit", "out", "upOutside"}},
        {"back",
         {{150, 300}, {150, 130}},
         {150, 130},
         {"down", "exit", "out", "enter", "in", "upInside"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        auto button = addButton(log);
        events().touchDown(root, {150, 120});
        EXPECT_TRUE(button->isHighlighted());
        for (Point p : c.moves) events().touchMove(p);
        events().touchUp(c.up);
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_TRUE(container->log.empty());  // the control kept the touches
        // The next pass puts its own button in the same place, and this one's actions refer to a
        // log that ends with the pass.
        button->removeFromSuperview();
    }
}

TEST_F(EventDispatchTest, UnhandledTouchesTravelUpTheChainAndDisabledControlsPassThem) {
    auto plain = View::make<View>(Rect{10, 10, 50, 50});
    container->addSubview(plain);
    // The plain view is what was hit, though it handles nothing; the events show up in its
    // superview's log.
    EXPECT_EQ(events().touchDown(root, {20, 20}), plain);
    events().touchMove({25, 25});
    events().touchUp({25, 25});
    EXPECT_EQ(container->log, (Log{"began", "moved", "ended"}));

    container->log.clear();
    Log buttonLog;
    auto button = addButton(buttonLog);
    button->setEnabled(false);
    events().tap(button);
    EXPECT_TRUE(buttonLog.empty());
    EXPECT_EQ(container->log, (Log{"began", "ended"}));
}

TEST_F(EventDispatchTest, ARecognizedGestureCancelsTheViewsTouchesUnlessToldNot) {
    auto target = View::make<RecordingView>(Rect{10, 10, 50, 50});
    container->addSubview(target);
    auto tap = std::make_shared<TapGestureRecognizer>();
    std::vector<GestureRecognizerState> states;
    tap->addAction([&](GestureRecognizer& r) { states.push_back(r.state()); });
    container->addGestureRecognizer(tap);

    events().tap(target);
    EXPECT_EQ(states, (std::vector{GestureRecognizerState::Recognized}));
    EXPECT_EQ(static_cast<int>(tap->state()), 3);
    EXPECT_EQ(target->log, (Log{"began", "cancelled"}));
    // The target spans 10 to 60 on both axes, so tap() touched its centre at 35, and the container
    // shares the window's origin.
    EXPECT_EQ(tap->locationInView(container.get()), (Point{35, 35}));

    target->log.clear();
    tap->setCancelsTouchesInView(false);
    // No time is added between the two taps, so this one carries a tap count of 2; a recogniser
    // that needs one tap fires on it all the same.
    events().tap(target);
    EXPECT_EQ(states.size(), 2u);
    EXPECT_EQ(target->log, (Log{"began", "ended"}));

    // A single tap on a button is the button's, not the superview's recogniser's.
    Log buttonLog;
    auto button = addButton(buttonLog);
    events().tap(button);
    EXPECT_EQ(buttonLog, (Log{"down", "upInside"}));
    // The button takes precedence over the container's recogniser, which is therefore not gathered
    // for this touch, and the count stays at 2.
    EXPECT_EQ(states.size(), 2u);
}

TEST_F(EventDispatchTest, DoubleTapNeedsTwoTapsInTime) {
    auto doubleTap = std::make_shared<TapGestureRecognizer>();
    doubleTap->setNumberOfTapsRequired(2);
    int fired = 0;
    doubleTap->addAction([&](GestureRecognizer&) { ++fired; });
    container->addGestureRecognizer(doubleTap);

    events().tap(container);
    // 0.2 s is within the 0.35 s limit for repeated taps, so the next tap completes the pair.
    clock().advance(0.2);
    events().tap(container);
    EXPECT_EQ(fired, 1);

    // Follows the pair at once and so carries a tap count of 3, yet it must not fire a second
    // time.
    events().tap(container);
    clock().advance(0.4);  // too late for a second tap
    // The recogniser gives up on the clock alone, before any new touch. The tap after it starts
    // again at a count of 1.
    EXPECT_EQ(doubleTap->state(), GestureRecognizerState::Failed);
    events().tap(container);
    EXPECT_EQ(fired, 1);
}

TEST_F(EventDispatchTest, LongPressBeginsOnTheClock) {
    auto press = std::make_shared<LongPressGestureRecognizer>();
    std::vector<GestureRecognizerState> states;
    press->addAction([&](GestureRecognizer& r) { states.push_back(r.state()); });
    container->addGestureRecognizer(press);

    events().touchDown(root, {100, 100});
    // The two advances stop at 0.49 s and 0.51 s, either side of the moment the press begins, with
    // no touch event between them.
    clock().advance(0.49);
    EXPECT_EQ(press->state(), GestureRecognizerState::Possible);
    clock().advance(0.02);
    EXPECT_EQ(states, (std::vector{GestureRecognizerState::Began}));
    events().touchMove({105, 100});
    // With no point given, the finger lifts where it last was, at (105, 100).
    events().touchUp();
    EXPECT_EQ(states, (std::vector{GestureRecognizerState::Began, GestureRecognizerState::Changed,
                                   GestureRecognizerState::Ended}));
    // The press began between events, so the container learns of it at the next move, which
    // reaches it as a cancel. It sees neither that move nor the lift.
    EXPECT_EQ(container->log, (Log{"began", "cancelled"}));

    // Lifted early or moved away first: no gesture.
    states.clear();
    events().touchDown(root, {100, 100});
    clock().advance(0.3);
    events().touchUp();
    events().touchDown(root, {100, 100});
    // Moving 30 points before any time has passed rules the press out, so holding on for another
    // second brings nothing.
    events().touchMove({100, 130});
    clock().advance(1);
    events().touchUp();
    EXPECT_TRUE(states.empty());
}

TEST_F(EventDispatchTest, SwipeRecognizesOnlyItsDirections) {
    struct Case {
        unsigned allowed;
        SwipeDirection performed;
        bool recognized;
    };
    // The allowed directions are combined as bits; in the third case either of the two is enough.
    const Case cases[] = {{SwipeDirectionRight, SwipeDirectionRight, true},
                          {SwipeDirectionRight, SwipeDirectionLeft, false},
                          {SwipeDirectionLeft | SwipeDirectionUp, SwipeDirectionUp, true},
                          {SwipeDirectionDown, SwipeDirectionUp, false}};
    for (const Case& c : cases) {
        auto swipe = std::make_shared<SwipeGestureRecognizer>();
        swipe->setDirection(c.allowed);
        bool fired = false;
        swipe->addAction([&](GestureRecognizer&) { fired = true; });
        container->addGestureRecognizer(swipe);
        // The stroke starts at the container's centre, (160, 200), and covers the default 100
        // points; upwards it ends at (160, 100).
        events().swipe(container, c.performed);
        EXPECT_EQ(fired, c.recognized) << c.allowed << " " << c.performed;
        // A recogniser left in place would compete with the next case's for the same stroke.
        container->removeGestureRecognizer(swipe.get());
    }
}

TEST_F(EventDispatchTest, PanReportsTranslationAndVelocityInAView) {
    auto scaled = View::make<View>(Rect{0, 0, 100, 100});
    // Each of this view's points covers two of the container's, so the same 80-point drag measures
    // 40 in it.
    scaled->setTransform(AffineTransform::scale(2, 2));
    container->addSubview(scaled);
    auto pan = std::make_shared<PanGestureRecognizer>();
    std::vector<GestureRecognizerState> states;
    Point translation, translationInScaled, velocity;
    pan->addAction([&](GestureRecognizer& r) {
        states.push_back(r.state());
        auto& p = static_cast<PanGestureRecognizer&>(r);
        translation = p.translationInView(container.get());
        translationInScaled = p.translationInView(scaled.get());
        velocity = p.velocityInView(container.get());
    });
    container->addGestureRecognizer(pan);

    events().pan(container, {80, 0}, clock(), 4, 0.02);
    EXPECT_EQ(states.front(), GestureRecognizerState::Began);
    EXPECT_EQ(states.back(), GestureRecognizerState::Ended);
    EXPECT_EQ(translation, (Point{80, 0}));
    EXPECT_EQ(translationInScaled, (Point{40, 0}));
    EXPECT_NEAR(velocity.x, 1000, 0.01);  // 20 points per 0.02 s
}

TEST_F(EventDispatchTest, TouchesAreDroppedWhileTheApplicationIgnoresThem) {
    Log log;
    auto button = addButton(log);
    auto& app = Application::shared();
    app.beginIgnoringInteractionEvents();
    // touchDown() refuses the touch, so the touchUp() within tap() finds none active and does
    // nothing.
    EXPECT_EQ(events().tap(button), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(container->log.empty());

    // A touch that was down before: its lift is not delivered; the next touch cancels it.
    app.endIgnoringInteractionEvents();
    // This point lies outside the button, so the container handles the touch and its log shows
    // what becomes of it.
    events().touchDown(root, {10, 10});
    app.beginIgnoringInteractionEvents();
    events().touchMove({20, 20});
    events().touchUp({20, 20});
    app.endIgnoringInteractionEvents();
    EXPECT_EQ(container->log, (Log{"began"}));
    EXPECT_EQ(events().tap(button), button);
    // The cancel goes to the view that the old touch had hit, not to the button now being tapped.
    EXPECT_EQ(container->log, (Log{"began", "cancelled"}));
    EXPECT_EQ(log, (Log{"down", "upInside"}));
}

}  // namespace
}  // namespace sys
