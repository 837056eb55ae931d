#pragma once

#include <cstdint>
#include <memory>

#include <vector>

#include "platform/uikit/Geometry.h"
#include "platform/uikit/PlacedList.h"

namespace sys {

// The phone's screen on a desktop (SDL2): a window showing the screen's 320 x 568 points (every
// visible window of the application, as the renderer draws it) at `zoom` pixels per point.
//
// It redraws only when what the screen shows changed, at most 60 times a second, and then only
// the pixels that changed; nothing while the window is minimised or hidden. The left
// mouse button is a finger (press, drag, release go through the toolkit's event dispatch, so
// taps, long presses, swipes, pans and list scrolling work as on the phone); the wheel scrolls
// the scroll view under the pointer; typed text (composed input too: the input method shows its
// own window) goes to the first responder, Backspace deletes backward and Return is the return
// key. Window events drive the application: losing the focus makes it inactive, minimising it
// sends it to the background, restoring or focusing it makes it active, and closing the window
// ends it through Application::terminate() (SIGINT and SIGTERM still end the process at once).
// App only.
class DesktopWindow {
public:
    struct Options {
        // 1 or 2; anything else picks 2 when the display is tall enough, else 1.
        int zoom = 0;
    };

    // Whether there is a display to open a window on (DISPLAY or WAYLAND_DISPLAY is set).
    static bool displayAvailable();
    // Opens the window; none (the reason logged) when the video system cannot start.
    static std::unique_ptr<DesktopWindow> open(Options options);
    static std::unique_ptr<DesktopWindow> open();
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Handles every pending event, then redraws if the screen changed; whether anything
    // happened (an event, a frame).
    bool processEvents();
    // Runs processEvents on the main run loop until the window is closed: 60 times a second,
    // 20 once nothing has happened for a second (back to 60 with the next event or change).
    void start();

    int zoom() const { return zoom_; }
    // How often the started window looks at events and the screen now, in seconds.
    double lookInterval() const { return interval_; }
    bool isClosed() const { return closed_; }
    // How many frames were drawn (a frame is drawn only when the screen changed).
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // The window pixels the last frame drew.
    const std::vector<PixelRect>& lastRepaint() const;
    // The SDL window's id, for events a test puts on SDL's queue.
    std::uint32_t windowId() const;

private:
    struct Impl;
    explicit DesktopWindow(std::unique_ptr<Impl> impl, int zoom);

    void schedule(double interval);
    void handleEvent(const void* event);
    void redrawIfChanged();
    bool isShowing() const;
    void updateTextInput();
    Point toPoints(double x, double y) const;

    std::unique_ptr<Impl> impl_;
    int zoom_;
    bool closed_ = false;
    bool fingerDown_ = false;
    Point pointer_;
    std::uint64_t framesDrawn_ = 0;
    double interval_ = 0;
    int quietTicks_ = 0;
};

}  // namespace sys
