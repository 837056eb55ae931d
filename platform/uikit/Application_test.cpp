/*
 * Drives the shared application object through launch, state changes, the run loop, platform
 * callbacks, URLs, notifications, windows and status-bar taps. A recording delegate and observers
 * on the notification centre append to the same list of strings, so a test can compare the whole
 * order of calls at once. The application is one shared instance, so what one step sets is still
 * there for the next: table tests set the start state for each case or undo their changes after
 * it. Answers that come through the run loop appear only once the loop has run, and scroll
 * animations end only when the test clock advances.
 */
#include "platform/uikit/Application.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/foundation/Config.h"
#include "platform/foundation/File.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

using sys::Application;
using sys::ApplicationState;

// Records what the platform tells it, and the notifications that follow.
class RecordingDelegate : public sys::ApplicationDelegate {
public:
    // The state is sampled inside the callback because launch() goes on to Active before it
    // returns; afterwards the Inactive phase could no longer be seen.
    bool didFinishLaunching(Application& app, const sys::Value& options) override {
        events.push_back("launch");
        launchState = app.applicationState();
        launchOptions = options;
        return true;
    }
    void applicationDidBecomeActive(Application&) override { events.push_back("active"); }
    void applicationWillResignActive(Application&) override { events.push_back("resign"); }
    void applicationDidEnterBackground(Application&) override { events.push_back("background"); }
    void applicationWillEnterForeground(Application&) override { events.push_back("foreground"); }
    void applicationWillTerminate(Application&) override { events.push_back("terminate"); }
    // The test expects receiveOpenURL to hand back the true returned here.
    bool openURL(Application&, const std::string& url, const std::string& source,
                 const sys::Value&) override {
        events.push_back("open " + url + " from " + source);
        return true;
    }
    void didRegisterForRemoteNotifications(Application&, const sys::Data& token) override {
        // Only the size is recorded: a token of 32 bytes becomes "token 32".
        events.push_back("token " + std::to_string(token.size()));
    }
    void didFailToRegisterForRemoteNotifications(Application&, const sys::Error& e) override {
        // The domain alone goes into the event, so the error's code is not compared by the tests.
        events.push_back("token failed " + e.domain);
    }
    void didReceiveRemoteNotification(Application&, const sys::Value& payload) override {
        events.push_back("remote " + payload["source"].asString());
    }
    void didReceiveLocalNotification(Application&, const sys::LocalNotification& n) override {
        events.push_back("local " + n.alertBody);
    }
    void didRegisterUserNotificationSettings(Application&,
                                             const sys::UserNotificationSettings& s) override {
        // The types are a bit mask written as a decimal number, so a mask with only bit 0 set
        // reads "settings 1".
        events.push_back("settings " + std::to_string(s.types));
    }

    std::vector<std::string> events;
    // Starts at a value the launch test does not expect, so a launch that never reaches the
    // delegate fails the check for Inactive.
    ApplicationState launchState = ApplicationState::Active;
    sys::Value launchOptions;
};

class ApplicationTest : public testing::SandboxTest {
protected:
    // The observers write into the delegate's own list. That is what lets a test see whether a
    // notification is posted before or after the matching delegate call.
    void SetUp() override {
        SandboxTest::SetUp();
        for (const char* name : {sys::kApplicationDidBecomeActiveNotification,
                                 sys::kApplicationDidEnterBackgroundNotification,
                                 sys::kApplicationDidFinishLaunchingNotification}) {
            sys::NotificationCenter::defaultCenter().addObserver(
                this, name, [this](const sys::Notification& n) {
                    delegate->events.push_back("posted " + n.name);
                });
        }
    }
    Application& app() { return Application::shared(); }
    // gtest builds a new fixture for every test, so each one starts with a new delegate and an
    // empty event list.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// The expected list fixes the order within each step too: the delegate hears first, then the
// notification is posted, and finishing the launch comes before becoming active.
TEST_F(ApplicationTest, LaunchRunsTheDelegateInactiveThenBecomesActive) {
    auto options = sys::Value::dictionary(
        {{sys::kApplicationLaunchOptionsRemoteNotificationKey, sys::Value::dictionary()}});
    EXPECT_TRUE(app().launch(delegate, options));
    EXPECT_EQ(delegate->launchState, ApplicationState::Inactive);
    EXPECT_TRUE(delegate->launchOptions.isSame(options));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{
                                    "launch", "posted UIApplicationDidFinishLaunchingNotification",
                                    "active", "posted UIApplicationDidBecomeActiveNotification"}));
    EXPECT_EQ(app().applicationState(), ApplicationState::Active);
}

TEST_F(ApplicationTest, LaunchRemovesTemporaryFilesOfKilledWrites) {
    // Gets a process id that belongs to no running process. The child ends with _exit, which skips
    // exit handlers and does not flush buffers copied from the parent. The waitpid is needed
    // because an unreaped child would still hold its id.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The name carries the dead child's id: a child 4242 gives ".drapolix.plist.tmp4242-0".
    const auto stale =
        sys::Paths::preferences() / (".drapolix.plist.tmp" + std::to_string(child) + "-0");
    // Asserted, since without the file on disk the last check would pass whatever launch() does.
    ASSERT_TRUE(sys::writeFileAtomically(stale, "partial"));
    app().launch(delegate);
    EXPECT_FALSE(std::filesystem::exists(stale));
}

// Each case forces a start state, calls one driver through a member pointer, then compares the
// events and the state reached. Going to the background from Active passes through "resign", and
// coming back passes through "foreground". Repeating a state is silent, and terminate leaves the
// state as it was.
TEST_F(ApplicationTest, StateDriversPassThroughThePlatformsStates) {
    struct Case {
        const char* name;
        ApplicationState from;
        void (Application::*drive)();
        std::vector<std::string> events;
        ApplicationState to;
    };
    const Case cases[] = {
        {"background from active",
         ApplicationState::Active,
         &Application::enterBackground,
         {"resign", "background", "posted UIApplicationDidEnterBackgroundNotification"},
         ApplicationState::Background},
        {"background twice",
         ApplicationState::Background,
         &Application::enterBackground,
         {},
         ApplicationState::Background},
        {"active from background",
         ApplicationState::Background,
         &Application::becomeActive,
         {"foreground", "active", "posted UIApplicationDidBecomeActiveNotification"},
         ApplicationState::Active},
        {"active twice",
         ApplicationState::Active,
         &Application::becomeActive,
         {},
         ApplicationState::Active},
        {"resign",
         ApplicationState::Active,
         &Application::resignActive,
         {"resign"},
         ApplicationState::Inactive},
        {"terminate",
         ApplicationState::Background,
         &Application::terminate,
         {"terminate"},
         ApplicationState::Background},
    };
    app().setDelegate(delegate);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the state is forced, so the comparison also shows that
        // setApplicationStateForTesting itself tells the delegate nothing.
        delegate->events.clear();
        app().setApplicationStateForTesting(c.from);
        (app().*c.drive)();
        EXPECT_EQ(delegate->events, c.events);
        EXPECT_EQ(app().applicationState(), c.to);
    }
}

// Both ways a task can be waiting when the run ends are covered: one queued before the run behind
// the ending task, and one posted by the ending task itself. Neither may run.
TEST_F(ApplicationTest, TheRunEndsOnceAtTheTaskThatTerminatesIt) {
    std::vector<std::string> after;
    // Posted before main() starts the run, so the ending is already queued when the loop begins.
    loop().post(sys::unbound([&] {
        app().terminate();
        loop().post(sys::unbound([&] { after.push_back("posted by the ending"); }));
        app().terminate();  // a second way of ending at the same time changes nothing
    }));
    loop().post(sys::unbound([&] { after.push_back("ready behind the ending"); }));
    EXPECT_EQ(Application::main([&] { return delegate; }), 0);
    EXPECT_TRUE(app().isTerminated());
    // Counts one kind of event instead of comparing the list, because only the number of endings
    // matters here: two calls to terminate(), one "terminate".
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "terminate"), 1);
    // front() needs an element. gtest evaluates the streamed message only when the check fails,
    // and then the list has one.
    EXPECT_TRUE(after.empty()) << after.front();
}

// Each receive call must reach the delegate before it returns, as the loop is not run between the
// calls and the comparison.
TEST_F(ApplicationTest, PlatformCallbacksReachTheDelegate) {
    app().setDelegate(delegate);
    EXPECT_TRUE(app().receiveOpenURL("drapolix://home", "com.example.share"));
    app().receiveDeviceToken(sys::Data(32, 0xAB));
    app().failToRegisterForRemoteNotifications({"no network", 3010});
    app().receiveRemoteNotification(sys::Value::dictionary({{"source", "vexro"}}));
    sys::LocalNotification note;
    note.alertBody = "您有一条新消息";
    app().receiveLocalNotification(note);
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"open drapolix://home from com.example.share", "token 32",
                                        "token failed no network", "remote vexro",
                                        "local 您有一条新消息"}));
    // With no delegate there is nobody to take the URL, so the answer turns to false.
    app().setDelegate(nullptr);
    EXPECT_FALSE(app().receiveOpenURL("drapolix://home"));
}

// canOpenURL and openURL must agree on each URL. Web, phone, mail and settings URLs open without
// preparation, while another app's scheme opens only after it has been made available.
TEST_F(ApplicationTest, OpenURLAnswersForTheSchemesSomeoneTakes) {
    app().setURLSchemeAvailableForTesting("weixin", true);
    struct Case {
        std::string url;
        bool opens;
    };
    // The upper-case "HTTP" shows that the scheme is matched without regard to case. The last two
    // entries have no scheme and are refused.
    const Case cases[] = {
        {"https://example.com/app", true},
        {"HTTP://example.com", true},
        {"tel:10086", true},
        {"mailto:a@example.com", true},
        {sys::kApplicationOpenSettingsURLString, true},
        {"weixin://app", true},
        {"alipay://pay", false},
        {"no scheme at all", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app().canOpenURL(c.url), c.opens) << c.url;
        EXPECT_EQ(app().openURL(c.url), c.opens) << c.url;
    }
    // Six of the nine cases open, and each adds one record. Asking canOpenURL adds none, nor does
    // a refused openURL, so the last record is the last case that opened.
    EXPECT_EQ(app().openedURLs().size(), 6u);
    EXPECT_EQ(app().openedURLs().back(), "weixin://app");
}

// Separates what was asked for from what was granted: the request holds all three bits of 7, but
// the delegate hears the granted badge type alone, as "settings 1".
TEST_F(ApplicationTest, NotificationRegistrationIsRecordedAndAnswered) {
    app().setDelegate(delegate);
    app().setCurrentUserNotificationSettingsForTesting({sys::UserNotificationTypeBadge, {}});
    app().registerUserNotificationSettings({7, {}});
    app().registerForRemoteNotifications();
    // Nothing may arrive during the registering call itself; the answer waits for the loop.
    EXPECT_TRUE(delegate->events.empty());
    loop().runUntilIdle();
    // The list holds no token event either: registering for remote notifications sets the flag
    // checked below, and no token follows from it here.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"settings 1"}));
    // Asserted because the next line reads element 0.
    ASSERT_EQ(app().userNotificationSettingsRequests().size(), 1u);
    EXPECT_EQ(app().userNotificationSettingsRequests()[0].types, 7u);
    EXPECT_TRUE(app().isRegisteredForRemoteNotifications());

    sys::LocalNotification note;
    note.alertBody = "x";
    app().scheduleLocalNotification(note);
    EXPECT_EQ(app().scheduledLocalNotifications().size(), 1u);
    app().cancelAllLocalNotifications();
    EXPECT_TRUE(app().scheduledLocalNotifications().empty());
}

// The banner is created first but listed last, because the order follows the window level, lowest
// first. It was never shown, so the test also proves that hidden windows are listed.
TEST_F(ApplicationTest, WindowsAreListedByLevelAndTheKeyWindowFollowsMakeKey) {
    auto banner = std::make_shared<sys::Window>(app().statusBarFrame());
    banner->setWindowLevel(sys::Window::kLevelStatusBar);
    auto main = std::make_shared<sys::Window>();
    main->makeKeyAndVisible();
    EXPECT_EQ(app().windows(), (std::vector<std::shared_ptr<sys::Window>>{main, banner}));
    EXPECT_EQ(app().keyWindow(), main);
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(banner->frame(), (sys::Rect{0, 0, 320, 20}));
    // Drops the last owning pointer the test holds. The key window turning null and the list
    // shrinking to one show that the application does not keep windows alive.
    main.reset();
    EXPECT_EQ(app().keyWindow(), nullptr);
    EXPECT_EQ(app().windows().size(), 1u);
}

// Begin and end are counted. The count goes 1, 2, 1 (still ignoring), then 0.
TEST_F(ApplicationTest, InteractionIgnoringNests) {
    app().beginIgnoringInteractionEvents();
    app().beginIgnoringInteractionEvents();
    app().endIgnoringInteractionEvents();
    EXPECT_TRUE(app().isIgnoringInteractionEvents());
    app().endIgnoringInteractionEvents();
    // One end more than there were begins. The count must stay at 0: if it fell to -1, the next
    // begin would only bring it back to 0 and the last check would fail.
    app().endIgnoringInteractionEvents();
    EXPECT_FALSE(app().isIgnoringInteractionEvents());
    app().beginIgnoringInteractionEvents();
    EXPECT_TRUE(app().isIgnoringInteractionEvents());
}

// Runs without the sandbox fixture and so resets the shared state itself. The machine name is
// taken over from the host, while the system version must stay the same whatever the kernel
// release says, until the setting names another.
TEST(ApplicationDeviceTest, TheMachineSaysWhatItIsAndTheSettingWhichSystemItPlays) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    const auto identity = sys::Application::machineIdentity();
    EXPECT_EQ(identity.kernelRelease, names.release);
    EXPECT_EQ(identity.machine, names.machine);
    EXPECT_FALSE(identity.machine.empty());

    auto& app = sys::Application::shared();
    // names.release decays to a plain char pointer and the literals to const ones. The cast gives
    // the braced list the single element type it needs.
    for (const char* kernel :
         {"6.1.0-18-amd64", "5.10.0", static_cast<const char*>(names.release)}) {
        SCOPED_TRACE(kernel);
        // The round before ended with the setting at 7.1, which must be gone before 9.3 can be
        // expected again.
        sys::TestReset::resetAll();
        app.setSystemVersionForTesting("");
        app.adoptMachineIdentity({kernel, "x86_64"});
        EXPECT_EQ(app.systemVersion(), "9.3");
        EXPECT_EQ(app.deviceMachine(), "x86_64");
        sys::Config::shared().setForTesting("system_version", "7.1");
        // Adopted a second time so that the setting, made after the first call, is taken into
        // account.
        app.adoptMachineIdentity({kernel, "x86_64"});
        EXPECT_EQ(app.systemVersion(), "7.1");
    }
    // Keeps the adopted machine name and the 7.1 from reaching tests that run later in the same
    // process.
    sys::TestReset::resetAll();
}

TEST_F(ApplicationTest, ResetRestoresTheDevice) {
    app().setSystemVersionForTesting("7.1");
    app().setStatusBarHidden(true);
    app().setApplicationIconBadgeNumber(-1);
    sys::TestReset::resetAll();
    EXPECT_EQ(app().systemVersion(), "9.3");
    EXPECT_EQ(app().deviceMachine(), "iPhone8,1");
    EXPECT_EQ(app().deviceModel(), "iPhone");
    EXPECT_FALSE(app().isStatusBarHidden());
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
}

// What a scroll view's delegate hears of status-bar taps.
class TopListener : public sys::ScrollViewDelegate {
public:
    // The answer to the "should" question; a test sets it to false to refuse the scroll.
    bool allow = true;
    std::vector<std::string> events;
    bool scrollViewShouldScrollToTop(sys::ScrollView&) override {
        events.push_back("should");
        return allow;
    }
    void scrollViewDidScrollToTop(sys::ScrollView&) override { events.push_back("did"); }
};

// A key window with a paged container of two lists side by side, the first page in view.
struct PagedLists {
    // Member initialisers run before this body, so the window, pager and listeners exist here;
    // only the pages are made in the loop.
    PagedLists() {
        window->makeKeyAndVisible();
        // Takes the container out of the choice, so that only the pages are candidates for a tap.
        pager->setScrollsToTop(false);
        pager->setContentSize({640, 568});
        window->addSubview(pager);
        for (int i = 0; i < 2; ++i) {
            // Page 0 starts at x 0 and page 1 at x 320, just beyond the right edge of the
            // 320-point container.
            pages[i] = std::make_shared<sys::ScrollView>(sys::Rect{320.0 * i, 0, 320, 568});
            // 2000 points of content in a 568-point frame leave 1432 to scroll, so the offset of
            // 500 is within range.
            pages[i]->setContentSize({320, 2000});
            pages[i]->setContentOffset({0, 500});
            pages[i]->setDelegate(listeners[i]);
            pager->addSubview(pages[i]);
        }
    }
    std::shared_ptr<sys::Window> window = std::make_shared<sys::Window>();
    std::shared_ptr<sys::ScrollView> pager =
        std::make_shared<sys::ScrollView>(sys::Rect{0, 0, 320, 568});
    std::shared_ptr<sys::ScrollView> pages[2];
    std::shared_ptr<TopListener> listeners[2] = {std::make_shared<TopListener>(),
                                                 std::make_shared<TopListener>()};
};

TEST_F(ApplicationTest, StatusBarTapScrollsTheOneScrollViewOnScreenThatScrollsToTop) {
    PagedLists lists;
    // The second page lies off screen: the first is the only one on screen.
    EXPECT_EQ(app().tapStatusBar(), lists.pages[0]);
    // The offset reads 0 at once although the animation has not ended; "did" follows only after
    // its duration has passed.
    EXPECT_EQ(lists.pages[0]->contentOffset().y, 0);
    EXPECT_EQ(lists.listeners[0]->events, (std::vector<std::string>{"should"}));
    clock().advance(sys::ScrollView::kAnimationDuration);
    EXPECT_EQ(lists.listeners[0]->events, (std::vector<std::string>{"should", "did"}));
    EXPECT_EQ(lists.pages[1]->contentOffset().y, 500);

    // Paged to the second list, which alone may scroll to the top.
    lists.pager->setContentOffset({320, 0});
    // Moved down again so that a wrong scroll of the first page would show in its offset.
    lists.pages[0]->setContentOffset({0, 500});
    lists.pages[0]->setScrollsToTop(false);
    EXPECT_EQ(app().tapStatusBar(), lists.pages[1]);
    EXPECT_EQ(lists.pages[0]->contentOffset().y, 500);
    EXPECT_EQ(lists.pages[1]->contentOffset().y, 0);
}

// Each case changes one condition of a layout in which a tap would otherwise scroll the first
// page. The tap must then return null and leave both offsets alone.
TEST_F(ApplicationTest, StatusBarTapScrollsNothingWhenTheRuleOrTheDelegateSaysNo) {
    struct Case {
        const char* name;
        std::function<void(PagedLists&)> arrange;
    };
    const Case cases[] = {
        {"two on screen",
         [](PagedLists& l) {
             // Lays the second page over the first, so two candidates are on screen and neither is
             // chosen.
             l.pages[1]->setFrame({0, 0, 320, 568});
         }},
        {"the one on screen hidden", [](PagedLists& l) { l.pages[0]->setHidden(true); }},
        {"delegate refuses", [](PagedLists& l) { l.listeners[0]->allow = false; }},
        {"already at the top", [](PagedLists& l) { l.pages[0]->setContentOffset({}); }},
        {"status bar hidden", [](PagedLists&) { Application::shared().setStatusBarHidden(true); }},
        {"touches ignored",
         [](PagedLists&) { Application::shared().beginIgnoringInteractionEvents(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so a hidden page, a moved frame or a refusing listener does
        // not carry over.
        PagedLists lists;
        c.arrange(lists);
        // Read after the arrangement, because one case starts at 0 and the others at 500.
        const double before = lists.pages[0]->contentOffset().y;
        EXPECT_EQ(app().tapStatusBar(), nullptr);
        EXPECT_EQ(lists.pages[0]->contentOffset().y, before);
        EXPECT_EQ(lists.pages[1]->contentOffset().y, 500);
        // These two settings live in the shared application, not in the lists, so they are undone
        // here for the next case.
        app().setStatusBarHidden(false);
        if (app().isIgnoringInteractionEvents()) app().endIgnoringInteractionEvents();
    }
}

}  // namespace
