// The app run under a display where its window does not open, or stops being answered: the
// real binary, a fresh sandbox, an X server of the test's own (Xvfb) that refuses it or stops.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FreshHome.h"
#include "testing/ChildProcess.h"
#include "testing/XServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A run that has not ended by then never will.
constexpr auto kPatience = 120s;

// The app on `display`, the API and the IM service out of reach.
std::unique_ptr<testing::ChildProcess> startApp(const std::string& display,
                                                const apptest::FreshHome& home) {
    return std::make_unique<testing::ChildProcess>(std::vector<std::string>{
        "env", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "DISPLAY=" + display,
        "DRAPOLIX_HOME=" + home.path().string(), "DRAPOLIX_API_HOST=http://127.0.0.1:9",
        "DRAPOLIX_IM_PORT=9", DRAPOLIX_APP});
}

std::function<bool(const std::string&)> says(std::string line) {
    return [line](const std::string& out) { return out.find(line) != std::string::npos; };
}

// Told it has a display, the app that gets no window there says so and ends with status 1
// (it went on headless with no word, SDL having given it a window nobody could see, until
// somebody noticed minutes later).
TEST(WindowTest, ARunWhoseWindowDoesNotOpenSaysSoAndEnds) {
    const testing::XServer server(testing::XServer::Clients::Refused);
    if (server.display().empty()) GTEST_SKIP() << "no X server (Xvfb)";
    const apptest::FreshHome home("drapolix-window-refused");
    const auto app = startApp(server.display(), home);
    ASSERT_TRUE(app->started());
    const bool said = app->waitForOutput(says("drapolix: the window did not open"), kPatience);
    if (!said) app->signal(SIGKILL);
    const int status = app->wait();
    const std::string out = app->output();
    EXPECT_TRUE(said) << out;
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("desktop window: cannot reach the display " + server.display()),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Window ("), std::string::npos) << "never went on headless: " << out;
}

// A display that stops answering once the window is up (its server stopped) held the app
// inside the display's library for good: silent, and deaf to SIGTERM, whose ending runs on
// the main loop. Left alone or sent SIGTERM, the app now says so and ends with status 1.
TEST(WindowTest, ADisplayThatStopsAnsweringIsSaidAndEndsTheRun) {
    struct Case {
        const char* name;
        int signal;  // sent once the server stopped; 0: none
    };
    for (const Case& c : {Case{"left alone", 0}, Case{"sent SIGTERM", SIGTERM}}) {
        SCOPED_TRACE(c.name);
        testing::XServer server;
        if (server.display().empty()) GTEST_SKIP() << "no X server (Xvfb)";
        const apptest::FreshHome home("drapolix-window-stopped");
        const auto app = startApp(server.display(), home);
        ASSERT_TRUE(app->started());
        // The first screen comes in the window: the launch is drawing.
        ASSERT_TRUE(app->waitForOutput(says("analytics: page LoginVC begins"), kPatience))
            << app->output();
        server.stop();
        if (c.signal) app->signal(c.signal);
        const std::string line =
            "desktop window: the display " + server.display() + " stopped answering";
        const bool said = app->waitForOutput(says(line), kPatience);
        if (!said) app->signal(SIGKILL);
        const int status = app->wait();
        server.resume();
        EXPECT_TRUE(said) << app->output();
        EXPECT_EQ(status, 1) << app->output();
    }
}

}  // namespace
