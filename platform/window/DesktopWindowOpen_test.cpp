// Opening the window on a real display (Xvfb of the test's own): on one that cannot be
// reached, or that never answers, the open says so; a window nobody sees is never the answer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/window/DesktopWindow.h"
#include "testing/XServer.h"

namespace sys {
namespace {

using testing::XServer;

// In a death test's child: the window goes to `display`, and SDL picks its driver as it would
// for a person (no SDL_VIDEODRIVER).
void useDisplay(const std::string& display) {
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("DISPLAY", display.c_str(), 1);
}

// Ends the child with status 0 when a window opened, 3 when none did.
[[noreturn]] void openAndTell(const std::string& display) {
    useDisplay(display);
    std::exit(DesktopWindow::open({.zoom = 1}) ? 0 : 3);
}

// A display that refuses the program (a cookie it does not have; an X server resetting refuses
// the same way for a moment) gets no window and the reason, where SDL, left to choose, took
// its offscreen driver: a window nobody saw, and a run that went on silently.
TEST(DesktopWindowOpenDeathTest, ADisplayThatRefusesTheProgramGetsNoWindowAndSaysWhy) {
    const XServer open(XServer::Clients::Accepted);
    const XServer closed(XServer::Clients::Refused);
    if (open.display().empty() || closed.display().empty()) GTEST_SKIP() << "no Xvfb";
    EXPECT_EXIT(openAndTell(open.display()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(openAndTell(closed.display()), ::testing::ExitedWithCode(3),
                "desktop window: cannot reach the display " + closed.display());
}

// A display that takes the connection and never answers (its server stopped) holds the open
// inside the display's library: past its patience the process ends, saying so.
TEST(DesktopWindowOpenDeathTest, AWindowNotUpInTimeEndsTheProcessSayingSo) {
    XServer server;
    if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
    server.stop();
    EXPECT_EXIT(
        {
            useDisplay(server.display());
            DesktopWindow::open({.zoom = 1, .patience = 0.5});
            std::exit(0);
        },
        ::testing::ExitedWithCode(1),
        "desktop window: no window on the display " + server.display() + " after 0.5 s");
    server.resume();
}

}  // namespace
}  // namespace sys
