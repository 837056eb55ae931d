// The app run under a display where its window does not open: the real binary, a fresh
// sandbox, an X server of the test's own (Xvfb) that refuses it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "testing/ChildProcess.h"
#include "testing/XServer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A run that has not ended by then never will.
constexpr auto kPatience = 120s;

// Told it has a display, the app that gets no window there says so and ends with status 1
// (it went on headless with no word, SDL having given it a window nobody could see, until
// somebody noticed minutes later).
TEST(WindowTest, ARunWhoseWindowDoesNotOpenSaysSoAndEnds) {
    const testing::XServer server(testing::XServer::Clients::Refused);
    if (server.display().empty()) GTEST_SKIP() << "no X server (Xvfb)";
    const fs::path home =
        fs::temp_directory_path() / ("drapolix-window-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    testing::ChildProcess app({"env", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                               "DISPLAY=" + server.display(), "DRAPOLIX_HOME=" + home.string(),
                               "DRAPOLIX_API_HOST=http://127.0.0.1:9", "DRAPOLIX_IM_PORT=9",
                               DRAPOLIX_APP});
    ASSERT_TRUE(app.started());
    const bool said = app.waitForOutput(
        [](const std::string& out) {
            return out.find("drapolix: the window did not open") != std::string::npos;
        },
        kPatience);
    if (!said) app.signal(SIGKILL);
    const int status = app.wait();
    const std::string out = app.output();
    fs::remove_all(home);
    EXPECT_TRUE(said) << out;
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("desktop window: cannot reach the display " + server.display()),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Window ("), std::string::npos) << "never went on headless: " << out;
}

}  // namespace
