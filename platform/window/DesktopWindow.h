#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/Geometry.h"
#include "platform/uikit/PlacedList.h"

namespace sys {

// The phone's screen on a desktop (SDL2): a window showing the screen's 320 x 568 points (every
// visible window of the application, as the renderer draws it) at `zoom` pixels per point.
//
// Started, it is how the main run loop waits: for the window's events and the loop's work in one
// place (SDL's queue; work posted from another thread puts an event of the window's own there).
// After events or work it looks whether the screen changed, at most 60 times a second, and
// redraws only the pixels that changed; nothing while the window is minimised or hidden. At rest
// it sleeps until an event, the loop's next due work or the screen's next change of its own (an
// animation's next frame, the clock's next minute), so an idle window costs nothing and a touch
// shows at once. The left
// mouse button is a finger (press, drag, release go through the toolkit's event dispatch, so
// taps, long presses, swipes, pans and list scrolling work as on the phone); the wheel scrolls
// the scroll view under the pointer; typed text (composed input too: the input method shows its
// own window) goes to the first responder, Backspace deletes backward and Return is the return
// key. Window events drive the application: losing the focus makes it inactive, minimising it
// sends it to the background, restoring or focusing it makes it active, and closing the window
// ends it through Application::terminate(), as SIGINT and SIGTERM do (sys::TerminationSignals).
// App only.
class DesktopWindow {
public:
    // How long a window may take to come up, in seconds: it takes well under one.
    static constexpr double kPatience = 30;
    // How long the display may leave the started window's main thread without an answer, in
    // seconds: a call into it, or the loop's wake-up sent through it, takes milliseconds.
    static constexpr double kAnswerPatience = 10;

    struct Options {
        // 1 or 2; anything else picks 2 when the display is tall enough, else 1.
        int zoom = 0;
        double patience = kPatience;
        double answerPatience = kAnswerPatience;
    };

    // Whether there is a display to open a window on (DISPLAY or WAYLAND_DISPLAY is set).
    static bool displayAvailable();
    // Opens the window on the display named (DISPLAY, else WAYLAND_DISPLAY; SDL_VIDEODRIVER
    // set in the environment chooses instead); none, the reason logged, when the video system
    // cannot start or the display cannot be reached. A window not up within
    // `options.patience` ends the process with status 1 and a line saying so: the display's
    // library can wait for its server without end (a server that took the connection and never
    // answers, a window never mapped), and such a wait cannot be given up half-way.
    static std::unique_ptr<DesktopWindow> open(Options options);
    static std::unique_ptr<DesktopWindow> open();
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Handles every pending event, then redraws if the screen changed; whether anything
    // happened (an event, a frame).
    void processEvents();
    // Becomes the way the main run loop waits (RunLoop::setWaiter), until the window is closed;
    // its first frame is the first thing the loop does. From then until the window's end, a
    // thread of its own watches the display answer: when the main thread stays inside a call
    // into the display, or in its wait once a wake-up was sent to it there (work another thread
    // posted, SIGINT's or SIGTERM's ending among it), for `options.answerPatience` with no step,
    // the process ends with status 1 and a line saying so. A display that stops answering (its
    // server stopped) holds the thread there for good, where no ending of the loop can run.
    void start();
    // One wait of the started window, on the main thread with no work ready: handles the events
    // that came, or else looks at the screen and sleeps until an event, `seconds` (the loop's
    // next due work; none: no limit) or the screen's next change of its own. Events found wait
    // after wait hold the look back by a frame's interval at most. Views change
    // between waits only through the window's events and the loop's work: when neither ran
    // since the last look, only time has passed, and the look records again only what changes
    // with time (Renderer::recordLiveParts) rather than the whole screen.
    void wait(std::optional<double> seconds);
    // When the last wait was to look again of its own accord (the run loop's clock); none: only
    // after an event or the loop's work.
    std::optional<double> nextLook() const { return nextLook_; }

    int zoom() const { return zoom_; }
    bool isClosed() const { return closed_; }
    // How many frames were drawn (a frame is drawn only when the screen changed).
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    // The window pixels the last frame drew.
    const std::vector<PixelRect>& lastRepaint() const;
    // How many steps of the screen's list the last frame placed (PlacedList::stepsPlaced).
    std::size_t stepsPlaced() const;
    // The SDL window's id, for events a test puts on SDL's queue.
    std::uint32_t windowId() const;

private:
    struct Impl;
    explicit DesktopWindow(std::unique_ptr<Impl> impl, int zoom);

    // Handles every event on the queue; whether there was any.
    bool handleEvents();
    void handleEvent(const void* event);
    void close();
    void look(bool onlyTimePassed);
    void redrawIfChanged(bool onlyTimePassed);
    void redrawLiveParts();
    void draw(std::vector<PixelRect> changed);
    bool isShowing() const;
    void updateTextInput();
    Point toPoints(double x, double y) const;

    std::unique_ptr<Impl> impl_;
    int zoom_;
    bool closed_ = false;
    bool fingerDown_ = false;
    Point pointer_;
    std::uint64_t framesDrawn_ = 0;
    // Clock times of the last look and the last frame drawn, and of the screen's next change of
    // its own after the last look.
    std::optional<double> lastLook_;
    std::optional<double> lastFrame_;
    std::optional<double> nextChange_;
    bool trimmed_ = true;
    std::optional<double> nextLook_;
    // Since when events handled in the waits have held the look back.
    std::optional<double> heldSince_;
    // The loop's tasks run by the last look, and whether events were handled since.
    std::uint64_t tasksAtLook_ = 0;
    bool eventsSinceLook_ = true;
};

}  // namespace sys
