#include "platform/window/DesktopWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::int64_t> selected;
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        selected.push_back(path.row);
    }
    std::int64_t numberOfRowsInSection(TableView&, std::int64_t) override { return 40; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&,
                                                         const IndexPath& path) override {
        auto cell = std::make_shared<TableViewCell>();
        cell->textLabel()->setText("row " + std::to_string(path.row));
        return cell;
    }
};

// SDL's dummy video driver: real windows and event queues, no display needed.
class DesktopWindowTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        desktop = DesktopWindow::open({2});
        ASSERT_NE(desktop, nullptr);
        window = std::make_shared<Window>();
        window->setBackgroundColor(Color::whiteColor());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        desktop.reset();
        SandboxTest::TearDown();
    }

    void push(SDL_Event event) {
        if (event.type == SDL_WINDOWEVENT) event.window.windowID = desktop->windowId();
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // A mouse event at a point of the screen (in pixels of the 2x window).
    void mouse(Uint32 type, Point points) {
        SDL_Event e{};
        e.type = type;
        const int x = static_cast<int>(points.x * 2), y = static_cast<int>(points.y * 2);
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = desktop->windowId();
            e.motion.x = x, e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = desktop->windowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x, e.button.y = y;
        }
        push(e);
    }
    // A list of 40 rows below the bar, its cells in place.
    std::shared_ptr<TableView> addTable() {
        auto table = std::make_shared<TableView>(Rect{0, 64, 320, 504});
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        loop().runUntilIdle();
        return table;
    }
    // How many pixels of the window's surface differ from the screen drawn afresh.
    int stalePixels() {
        SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(desktop->windowId()));
        const ImagePtr fresh = Renderer().screenshot(2);
        int stale = 0;
        for (int y = 0; y < surface->h; ++y) {
            for (int x = 0; x < surface->w; ++x) {
                const auto word = static_cast<const std::uint32_t*>(
                    surface->pixels)[static_cast<std::size_t>(y * surface->pitch / 4 + x)];
                const std::uint8_t* p = fresh->pixels().at(x, y);
                if (((word >> 16) & 0xFF) != p[0] || ((word >> 8) & 0xFF) != p[1] ||
                    (word & 0xFF) != p[2])
                    ++stale;
            }
        }
        return stale;
    }
    static PixelRect bounds(const std::vector<PixelRect>& rects) {
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        for (const PixelRect& r : rects) {
            x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.x + r.width), y1 = std::max(y1, r.y + r.height);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    void windowEvent(Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        push(e);
    }

    std::unique_ptr<DesktopWindow> desktop;
    std::shared_ptr<Window> window;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

TEST_F(DesktopWindowTest, AClickOnAButtonFiresItsAction) {
    auto button = std::make_shared<Button>(Rect{100, 200, 120, 44});
    button->setTitle("登录");
    int presses = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++presses; });
    window->addSubview(button);
    mouse(SDL_MOUSEBUTTONDOWN, {160, 222});
    desktop->processEvents();
    EXPECT_TRUE(button->isHighlighted());
    mouse(SDL_MOUSEBUTTONUP, {160, 222});
    mouse(SDL_MOUSEBUTTONDOWN, {10, 10});  // outside the button
    mouse(SDL_MOUSEBUTTONUP, {10, 10});
    desktop->processEvents();
    EXPECT_EQ(presses, 1);
}

TEST_F(DesktopWindowTest, ADragScrollsATableAndItCoasts) {
    const auto table = addTable();
    mouse(SDL_MOUSEBUTTONDOWN, {160, 450});
    desktop->processEvents();
    for (double y = 430; y >= 250; y -= 20) {
        clock().advance(0.016);
        mouse(SDL_MOUSEMOTION, {160, y});
        desktop->processEvents();
    }
    const double dragged = table->contentOffset().y;
    EXPECT_GT(dragged, 150);
    mouse(SDL_MOUSEBUTTONUP, {160, 250});
    desktop->processEvents();
    clock().advance(0.6);
    EXPECT_GT(table->contentOffset().y, dragged);
    EXPECT_FALSE(table->isDecelerating());
    EXPECT_FALSE(table->visibleCells().empty());
}

TEST_F(DesktopWindowTest, AClickOnARowSelectsItAndADragDoesNot) {
    const auto table = addTable();
    mouse(SDL_MOUSEBUTTONDOWN, {160, 64 + 44 * 2 + 22});
    desktop->processEvents();
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isHighlighted());
    mouse(SDL_MOUSEBUTTONUP, {160, 64 + 44 * 2 + 22});
    desktop->processEvents();
    EXPECT_EQ(rows->selected, std::vector<std::int64_t>{2});

    mouse(SDL_MOUSEBUTTONDOWN, {160, 400});
    for (double y = 380; y >= 200; y -= 30) mouse(SDL_MOUSEMOTION, {160, y});
    mouse(SDL_MOUSEBUTTONUP, {160, 200});
    desktop->processEvents();
    EXPECT_GT(table->contentOffset().y, 0);
    EXPECT_EQ(rows->selected, std::vector<std::int64_t>{2});
}

TEST_F(DesktopWindowTest, TheWheelScrollsTheListUnderThePointer) {
    const auto table = addTable();
    mouse(SDL_MOUSEMOTION, {160, 300});
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = desktop->windowId();
    wheel.wheel.y = -3;
    wheel.wheel.preciseY = -3;
    push(wheel);
    desktop->processEvents();
    EXPECT_EQ(table->contentOffset().y, 120);
    wheel.wheel.y = 10, wheel.wheel.preciseY = 10;
    push(wheel);
    desktop->processEvents();
    EXPECT_EQ(table->contentOffset().y, 0);  // no further than the top
}

TEST_F(DesktopWindowTest, TypedTextReachesTheFirstResponder) {
    auto field = std::make_shared<TextField>(Rect{20, 100, 280, 40});
    window->addSubview(field);
    int returns = 0;
    field->addAction(ControlEvent::EditingDidEndOnExit, [&](Control&) { ++returns; });
    desktop->processEvents();
    EXPECT_FALSE(SDL_IsTextInputActive());
    ASSERT_TRUE(field->becomeFirstResponder());
    desktop->processEvents();
    EXPECT_TRUE(SDL_IsTextInputActive());

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = desktop->windowId();
    std::strcpy(text.text.text, "穿搭");  // as an input method commits it
    push(text);
    std::strcpy(text.text.text, "ok");
    push(text);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = desktop->windowId();
    key.key.keysym.sym = SDLK_BACKSPACE;
    push(key);
    key.key.keysym.sym = SDLK_RETURN;
    push(key);
    desktop->processEvents();
    EXPECT_EQ(field->text(), "穿搭o");
    EXPECT_EQ(returns, 1);

    field->resignFirstResponder();
    desktop->processEvents();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(DesktopWindowTest, WindowEventsMoveTheApplicationBetweenItsStates) {
    Application& app = Application::shared();
    struct Step {
        Uint8 event;
        ApplicationState state;
    };
    for (const Step& step : {Step{SDL_WINDOWEVENT_FOCUS_LOST, ApplicationState::Inactive},
                             Step{SDL_WINDOWEVENT_MINIMIZED, ApplicationState::Background},
                             Step{SDL_WINDOWEVENT_RESTORED, ApplicationState::Active},
                             Step{SDL_WINDOWEVENT_MINIMIZED, ApplicationState::Background},
                             Step{SDL_WINDOWEVENT_FOCUS_GAINED, ApplicationState::Active}}) {
        windowEvent(step.event);
        desktop->processEvents();
        EXPECT_EQ(app.applicationState(), step.state) << int(step.event);
    }
}

TEST_F(DesktopWindowTest, ACloseRequestEndsTheApplication) {
    for (bool quit : {false, true}) {
        if (quit) {
            // A new run of the application: it ends once per run.
            desktop.reset();
            Application::shared().resetForTesting();
            desktop = DesktopWindow::open({1});
        }
        int terminating = 0;
        const auto observer = NotificationCenter::defaultCenter().addObserver(
            this, kApplicationWillTerminateNotification,
            [&](const Notification&) { ++terminating; });
        if (quit) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            push(e);
        } else {
            windowEvent(SDL_WINDOWEVENT_CLOSE);
        }
        desktop->processEvents();
        EXPECT_EQ(terminating, 1);
        EXPECT_TRUE(desktop->isClosed());
        NotificationCenter::defaultCenter().removeObserver(observer);
    }
}

TEST_F(DesktopWindowTest, RedrawsOnlyWhenTheScreenChanges) {
    auto panel = std::make_shared<View>(Rect{20, 20, 100, 100});
    window->addSubview(panel);
    desktop->processEvents();
    const auto first = desktop->framesDrawn();
    EXPECT_GE(first, 1u);
    desktop->processEvents();
    desktop->processEvents();
    EXPECT_EQ(desktop->framesDrawn(), first);
    panel->setBackgroundColor(Color::rgba(1, 0, 0));
    desktop->processEvents();
    EXPECT_EQ(desktop->framesDrawn(), first + 1);
    desktop->processEvents();
    EXPECT_EQ(desktop->framesDrawn(), first + 1);
}

TEST_F(DesktopWindowTest, AViewThatMovesLeavesNothingBehind) {
    const auto table = addTable();
    auto panel = std::make_shared<View>(Rect{20, 100, 100, 80});
    panel->setBackgroundColor(Color::rgba(1, 0, 0));
    window->addSubview(panel);
    desktop->processEvents();
    EXPECT_EQ(stalePixels(), 0);

    panel->setFrame({60, 140, 100, 80});
    desktop->processEvents();
    // The panel's old and new places, at two pixels a point, and a pixel around them.
    EXPECT_TRUE(PixelRect({39, 199, 282, 322}).contains(bounds(desktop->lastRepaint())));
    EXPECT_EQ(stalePixels(), 0);

    table->setContentOffset({0, 90});
    panel->setHidden(true);
    desktop->processEvents();
    EXPECT_EQ(stalePixels(), 0);
}

TEST_F(DesktopWindowTest, ATurningViewRepaintsOnlyItsOwnRectangle) {
    auto ring = std::make_shared<View>(Rect{136, 400, 48, 48});
    ring->setBackgroundColor(Color::rgba(1, 0.4, 0.6));
    window->addSubview(ring);
    auto rotation = BasicAnimation::withKeyPath("transform.rotation.z");
    rotation->setFromValue(0.0);
    rotation->setToValue(2 * 3.14159265358979);
    rotation->setDuration(2);
    rotation->setRepeatCount(LayerAnimation::kForever);
    rotation->setTimingFunction(MediaTimingFunction::Linear);
    ring->addAnimation(rotation, "circle");
    desktop->processEvents();
    for (int frame = 0; frame < 10; ++frame) {
        const auto drawn = desktop->framesDrawn();
        clock().advance(1.0 / 60);
        desktop->processEvents();
        EXPECT_EQ(desktop->framesDrawn(), drawn + 1);
        // The square turned about its centre stays within its circumscribed circle: 48 x 1.42
        // points around (160, 424), at two pixels a point, and a pixel around.
        EXPECT_TRUE(PixelRect({249, 779, 142, 142}).contains(bounds(desktop->lastRepaint())));
    }
    EXPECT_EQ(stalePixels(), 0);
}

// Counts how often it is recorded.
class CountedView : public View {
public:
    using View::View;
    std::optional<Color> defaultBackgroundColor() const override {
        ++recorded;
        return std::nullopt;
    }
    mutable int recorded = 0;
};

TEST_F(DesktopWindowTest, FramesThatOnlyTurnARingRecordAndDrawTheRingAlone) {
    const auto table = addTable();
    const auto still = std::make_shared<CountedView>(Rect{0, 0, 320, 20});
    window->addSubview(still);
    // The ring turns inside a button of its own, as the summons button's does.
    const auto button = std::make_shared<View>(Rect{136, 500, 48, 48});
    const auto ring = std::make_shared<View>(button->bounds());
    ring->setBackgroundColor(Color::rgba(1, 0.4, 0.6));
    button->addSubview(ring);
    window->addSubview(button);
    auto rotation = BasicAnimation::withKeyPath("transform.rotation.z");
    rotation->setToValue(2 * 3.14159265358979);
    rotation->setDuration(2);
    rotation->setRepeatCount(LayerAnimation::kForever);
    rotation->setFromValue(0.0);
    ring->addAnimation(rotation, "circle");
    desktop->processEvents();
    clock().advance(1.0 / 60);
    desktop->wait(0.0);  // the start of the animation ran: the screen recorded whole

    for (int frame = 0; frame < 10; ++frame) {
        const auto drawn = desktop->framesDrawn();
        const int recorded = still->recorded;
        clock().advance(1.0 / 60);
        desktop->wait(0.0);
        EXPECT_EQ(desktop->framesDrawn(), drawn + 1);
        EXPECT_EQ(still->recorded, recorded) << "frame " << frame << ": only the ring recorded";
        EXPECT_LT(desktop->stepsPlaced(), 20u) << "frame " << frame << ": only the ring placed";
        // Around (160, 524): the turned square's circle, at two pixels a point, and a pixel.
        EXPECT_TRUE(PixelRect({249, 979, 142, 142}).contains(bounds(desktop->lastRepaint())));
    }
    EXPECT_EQ(stalePixels(), 0);

    // Work of the loop may change any view: the next look records the screen whole.
    const int recorded = still->recorded;
    loop().post(unbound([&] {
        still->setFrame({0, 40, 320, 20});
        table->setContentOffset({0, 60});
    }));
    loop().runUntilIdle();
    clock().advance(1.0 / 60);
    desktop->wait(0.0);
    EXPECT_GT(still->recorded, recorded);
    EXPECT_EQ(stalePixels(), 0);
}

// A picture drawn turned is painted with its edges filtered, half a picture pixel past its
// rectangle: a small picture drawn large reaches well beyond it, and is repainted there too.
TEST_F(DesktopWindowTest, ATurningPictureDrawnLargeLeavesNothingBehind) {
    addTable();
    PixelBuffer picture(2, 2);
    for (int i = 0; i < 4; ++i) {
        std::uint8_t* p = picture.at(i % 2, i / 2);
        p[0] = 255, p[1] = static_cast<std::uint8_t>(i * 60), p[2] = 150, p[3] = 255;
    }
    const auto ring = std::make_shared<ImageView>(Rect{136, 500, 48, 48});
    ring->setImage(Image::withPixels(std::move(picture)));
    window->addSubview(ring);
    auto rotation = BasicAnimation::withKeyPath("transform.rotation.z");
    rotation->setFromValue(0.0);
    rotation->setToValue(2 * 3.14159265358979);
    rotation->setDuration(2);
    rotation->setRepeatCount(LayerAnimation::kForever);
    ring->addAnimation(rotation, "circle");
    desktop->processEvents();
    for (int frame = 0; frame < 10; ++frame) {
        clock().advance(1.0 / 60);
        desktop->wait(0.0);
    }
    EXPECT_EQ(stalePixels(), 0);
}

TEST_F(DesktopWindowTest, NothingIsDrawnWhileTheWindowIsMinimisedOrHidden) {
    auto panel = std::make_shared<View>(Rect{20, 20, 100, 100});
    window->addSubview(panel);
    desktop->processEvents();
    for (const auto& [away, back] : {std::pair{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                                     std::pair{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}}) {
        const auto drawn = desktop->framesDrawn();
        windowEvent(away);
        desktop->processEvents();
        panel->setBackgroundColor(Color::rgba(drawn % 2, 0, 1));
        desktop->processEvents();
        desktop->processEvents();
        EXPECT_EQ(desktop->framesDrawn(), drawn);
        windowEvent(back);
        desktop->processEvents();
        EXPECT_EQ(desktop->framesDrawn(), drawn + 1);
        EXPECT_EQ(stalePixels(), 0);
    }
}

// SDL leaves its minimised state on any of these: an X window unmapped and shown again reports
// HIDDEN, MINIMIZED, then SHOWN alone; one maximised from the task bar, MAXIMIZED alone.
TEST_F(DesktopWindowTest, AWindowBackFromMinimisedWithoutARestoreDrawsAgain) {
    auto panel = std::make_shared<View>(Rect{20, 20, 100, 100});
    window->addSubview(panel);
    desktop->processEvents();
    const std::vector<std::vector<Uint8>> comebacks = {
        {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_SHOWN},
        {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED},
    };
    for (const auto& events : comebacks) {
        for (const Uint8 event : events) windowEvent(event);
        desktop->processEvents();
        EXPECT_EQ(Application::shared().applicationState(), ApplicationState::Active);
        const auto drawn = desktop->framesDrawn();
        panel->setBackgroundColor(Color::rgba(drawn % 2, 0, 1));
        desktop->processEvents();
        EXPECT_EQ(desktop->framesDrawn(), drawn + 1) << events.size() << " events";
        EXPECT_EQ(stalePixels(), 0);
    }
}

// A started window whose every wait finds an event (the pointer moving over it, another
// thread's posts) still draws the screen at the frame's pace.
TEST_F(DesktopWindowTest, EventsInEveryWaitHoldNoFrameBack) {
    auto panel = std::make_shared<View>(Rect{20, 20, 100, 100});
    window->addSubview(panel);
    desktop->start();
    loop().runUntilIdle();  // the first frame
    const auto drawn = desktop->framesDrawn();
    panel->setBackgroundColor(Color::rgba(1, 0, 0));
    for (int i = 0; i < 6; ++i) {
        mouse(SDL_MOUSEMOTION, {200, 300 + i * 1.0});
        clock().advance(1.0 / 60);
        desktop->wait(0.0);
    }
    EXPECT_EQ(desktop->framesDrawn(), drawn + 1);
    EXPECT_EQ(stalePixels(), 0);
}

TEST_F(DesktopWindowTest, AtRestItLooksAgainOnlyWhenTheScreenChangesOfItsOwnAccord) {
    auto turning = [] {
        auto ring = std::make_shared<View>(Rect{136, 400, 48, 48});
        ring->setBackgroundColor(Color::rgba(1, 0.4, 0.6));
        auto rotation = BasicAnimation::withKeyPath("transform.rotation.z");
        rotation->setToValue(6.28);
        rotation->setDuration(2);
        rotation->setRepeatCount(LayerAnimation::kForever);
        ring->addAnimation(rotation, "circle");
        return ring;
    };
    auto spinner = [] {
        auto view = std::make_shared<ActivityIndicatorView>(Rect{150, 300, 20, 20});
        view->startAnimating();
        return view;
    };
    const double start = clock().now();  // 20 seconds into a minute
    const struct {
        const char* shows;
        bool statusBar;
        std::shared_ptr<View> view;
        std::function<std::optional<double>(double now)> nextLook;
    } cases[] = {
        {"still views", false, std::make_shared<View>(Rect{20, 20, 100, 100}),
         [](double) { return std::nullopt; }},
        {"the status bar's clock", true, nullptr, [&](double) { return start + 40; }},
        {"an animation", false, turning(), [](double now) { return now + 1.0 / 60; }},
        {"a spinner's twelve steps a second", false, spinner(),
         [](double now) { return std::max(now + 1.0 / 60, (std::floor(now * 12) + 1) / 12); }},
    };
    desktop->processEvents();  // the window's opening events
    for (const auto& c : cases) {
        Application::shared().setStatusBarHidden(!c.statusBar);
        if (c.view) window->addSubview(c.view);
        clock().advance(1.0 / 60);
        desktop->wait(0.0);
        // Past the frame's pace and a second after the frame (the heap's free memory then goes
        // back to the system): only what the screen shows decides.
        clock().advance(1);
        desktop->wait(0.0);
        const std::optional<double> expected = c.nextLook(clock().now());
        ASSERT_EQ(desktop->nextLook().has_value(), expected.has_value()) << c.shows;
        if (expected) {
            EXPECT_NEAR(*desktop->nextLook(), *expected, 1e-6) << c.shows;
        }
        if (c.view) c.view->removeFromSuperview();
    }
}

// Tells another thread when the window records it: the window's wait has looked and goes on to
// sleep, past the point where the loop last saw whether work was ready.
class RecordSignal : public View {
public:
    using View::View;
    std::optional<Color> defaultBackgroundColor() const override {
        std::lock_guard lock(mutex_);
        recorded_ = true;
        changed_.notify_all();
        return std::nullopt;
    }
    void arm() {
        std::lock_guard lock(mutex_);
        recorded_ = false;
    }
    void awaitRecorded() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return recorded_; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable bool recorded_ = false;
};

TEST_F(DesktopWindowTest, ATouchOrWorkFromAnotherThreadWakesTheSleepingLoopAtOnce) {
    Application::shared().setStatusBarHidden(true);  // nothing on the screen moves of itself
    auto button = std::make_shared<Button>(Rect{100, 200, 120, 44});
    int presses = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) {
        ++presses;
        loop().stop();
    });
    window->addSubview(button);
    const auto signal = std::make_shared<RecordSignal>(Rect{0, 300, 10, 10});
    window->addSubview(signal);
    bool worked = false;
    desktop->start();
    for (const bool touch : {true, false}) {
        desktop->processEvents();
        // A second after the last frame: the next wait looks, changes nothing and sleeps with no
        // limit at all. (Work ran since the last look, so the look records the screen whole.)
        clock().advance(1.5);
        loop().post(unbound([] {}));
        signal->arm();
        std::thread other([&] {
            signal->awaitRecorded();
            if (touch) {
                mouse(SDL_MOUSEBUTTONDOWN, {160, 222});
                mouse(SDL_MOUSEBUTTONUP, {160, 222});
            } else {
                loop().post(unbound([&] {
                    worked = true;
                    loop().stop();
                }));
            }
        });
        loop().run();  // without a wake-up it would sleep for good
        other.join();
    }
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(worked);
}

TEST_F(DesktopWindowTest, ACloseRequestIsTakenWhileWorkKeepsTheLoopBusy) {
    desktop->start();
    loop().runUntilIdle();
    // Work that never lets the loop rest: each task posts the next until the close is taken,
    // or, should it never be, until the test gives up on it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool closedWhileBusy = false;
    std::function<void()> busy = [&] {
        closedWhileBusy = desktop->isClosed();
        if (closedWhileBusy || std::chrono::steady_clock::now() > giveUp) {
            loop().stop();
        } else {
            loop().post(unbound(busy));
        }
    };
    loop().post(unbound(busy));
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    loop().run();
    EXPECT_TRUE(closedWhileBusy) << "the close waited for the work to run out";
}

TEST_F(DesktopWindowTest, StartedWindowWaitsForTheRunLoopUntilClosed) {
    desktop->start();
    loop().runUntilIdle();  // the first frame, on the loop's first turn
    const auto drawn = desktop->framesDrawn();
    EXPECT_EQ(drawn, 1u);
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    desktop->wait(0.0);
    EXPECT_TRUE(desktop->isClosed());
    window->setBackgroundColor(Color::black());
    clock().advance(1);
    desktop->wait(0.0);
    EXPECT_EQ(desktop->framesDrawn(), drawn);
    // The loop waits on its own again: a stop from another thread still ends its run.
    std::thread stopper([&] { loop().stop(); });
    loop().run();
    stopper.join();
}

}  // namespace
}  // namespace sys
