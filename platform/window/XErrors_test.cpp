#include "platform/window/XErrors.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/XServer.h"

// Last and alone (outside the unity batches): Xlib's macros meet nothing else.
#include <X11/Xlib.h>

namespace {

// A window made and destroyed on one connection, then sent an event on another, as SDL's
// wake-up connection does when a wake-up crosses the window's end: the server answers BadWindow
// on the second connection. Ends the process with status 0 if nothing else ends it first.
void sendAnEventToAWindowGoneMeanwhile(const std::string& display) {
    Display* owner = XOpenDisplay(display.c_str());
    Display* waker = XOpenDisplay(display.c_str());
    if (!owner || !waker) std::exit(2);
    const Window window =
        XCreateSimpleWindow(owner, DefaultRootWindow(owner), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(owner, window);
    XSync(owner, False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 32;
    XSendEvent(waker, window, False, NoEventMask, &event);
    XSync(waker, False);
    XCloseDisplay(waker);
    XCloseDisplay(owner);
    std::exit(0);
}

// Another error: a window that never was, mapped.
void mapAWindowThatNeverWas(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) std::exit(2);
    XMapWindow(connection, DefaultRootWindow(connection) + 0x7777);
    XSync(connection, False);
    XCloseDisplay(connection);
    std::exit(0);
}

}  // namespace

TEST(XErrorsDeathTest, AnEventToAWindowGoneMeanwhileEndsNothingWhileOtherErrorsStillDo) {
    const testing::XServer server;
    if (server.display().empty()) GTEST_SKIP() << "no X server (Xvfb)";
    // Xlib's own handler ends the process at such an error; with the filter it passes.
    EXPECT_EXIT(sendAnEventToAWindowGoneMeanwhile(server.display()), ::testing::ExitedWithCode(1),
                "BadWindow");
    EXPECT_EXIT(
        {
            sys::letEventsToGoneWindowsPass();
            sendAnEventToAWindowGoneMeanwhile(server.display());
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            sys::letEventsToGoneWindowsPass();
            mapAWindowThatNeverWas(server.display());
        },
        ::testing::ExitedWithCode(1), "BadWindow");
}
