#include "platform/window/DesktopWindow.h"

#include <SDL.h>

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/media/SdlLibrary.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/PlacedList.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"
#include "platform/window/XErrors.h"

namespace sys {

namespace {

// Only reached once open() found the library.
const SdlLibrary& sdl() {
    return *SdlLibrary::get();
}

constexpr double kFrameInterval = 1.0 / 60;
// A second after the last frame of a busy spell, what the spell freed (decoded replies, layouts
// of screens gone) goes back to the system.
constexpr double kTrimAfter = 1;
// How far one notch of the wheel scrolls.
constexpr double kWheelStep = 40;
// Room a display needs beyond the window's height for its title bar and panels.
constexpr int kDecorationAllowance = 60;

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// The display the window goes to, as the environment names it.
std::string displayName() {
    return isSet("DISPLAY")           ? std::getenv("DISPLAY")
           : isSet("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY")
                                      : "";
}

// SDL's video drivers for the displays named. Left to choose, SDL takes its offscreen driver
// when the display cannot be reached (the X server refuses the connection: it resets as its
// last client leaves, or wants a cookie): a window nobody sees, and a run that goes on silently
// as if it were shown.
const char* driversOfTheDisplay() {
    if (isSet("DISPLAY")) return isSet("WAYLAND_DISPLAY") ? "x11,wayland" : "x11";
    return isSet("WAYLAND_DISPLAY") ? "wayland" : "";
}

// Ends the process with status 1, a line saying so on stderr, when the window has not come up
// by the deadline. A timer's signal: the window opens on the main thread, often before any other
// thread is there, and the wait to be bounded is inside the display's library.
class OpenDeadline {
public:
    OpenDeadline(double seconds, std::string_view line) {
        Strike& strike = theStrike();
        strike.length = std::min(line.size(), sizeof strike.line);
        std::memcpy(strike.line, line.data(), strike.length);
        struct sigaction action {};
        action.sa_handler = &OpenDeadline::strike;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGALRM, &action, &previous_);
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGALRM;
        armed_ = ::timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
        if (!armed_) return;
        const double whole = std::floor(seconds);
        itimerspec at{};
        at.it_value.tv_sec = static_cast<time_t>(whole);
        at.it_value.tv_nsec = static_cast<long>((seconds - whole) * 1e9);
        if (at.it_value.tv_sec == 0 && at.it_value.tv_nsec == 0) at.it_value.tv_nsec = 1;
        ::timer_settime(timer_, 0, &at, nullptr);
    }
    ~OpenDeadline() {
        if (armed_) ::timer_delete(timer_);
        ::sigaction(SIGALRM, &previous_, nullptr);
    }
    OpenDeadline(const OpenDeadline&) = delete;
    OpenDeadline& operator=(const OpenDeadline&) = delete;

private:
    // The line is made before the deadline is armed: a signal handler cannot build text.
    struct Strike {
        char line[512];
        std::size_t length = 0;
    };
    static Strike& theStrike() {
        static Strike strike;
        return strike;
    }
    static void strike(int) {
        const Strike& strike = theStrike();
        static_cast<void>(!::write(STDERR_FILENO, strike.line, strike.length));
        ::_exit(1);
    }

    struct sigaction previous_ {};
    timer_t timer_{};
    bool armed_ = false;
};

}  // namespace

// The window's own (its Impl holds them), outside the file's unnamed namespace.
namespace window {

// Ends the process with status 1, a line saying so, when the display stops answering once the
// window is up (its server stopped, a connection nobody reads any more): the main thread then
// stays inside the display's library, where no deadline of the loop reaches it and no ending
// (the window's close, SIGINT, SIGTERM, all run on the main loop) can run. The main thread says
// where it is: asking the display (any call into it but the wait for events), waiting for
// events, or elsewhere. Stuck is asking, or waiting once a wake-up was sent to it (the loop's
// wake-ups come back through the display), with no step of the main thread for `patience`.
//
// A thread of its own reads the main thread's steps at ticks of a tenth of the patience, and
// only ticks without a step count: a process stopped and continued (a debugger, Ctrl-Z) adds
// one tick, not the time it stood. At rest (the main thread waits for events and no wake-up was
// sent) the watch sleeps with no time-out, until the main thread leaves its wait or a wake-up
// is sent.
class DisplayWatch {
public:
    enum class Place { Elsewhere, Asking, Waiting };
    static constexpr int kTicks = 10;
    // The name of its thread (as /proc/<pid>/task/<tid>/comm shows it).
    static constexpr const char* kThreadName = "display-watch";

    DisplayWatch(double patience, std::string line)
        : tick_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(patience / kTicks))),
          line_(std::move(line)),
          thread_([this] { run(); }) {}
    ~DisplayWatch() { stop(); }
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

    // Main thread: it is now at `place`; answers where it was.
    Place moveTo(Place place) {
        const Place before = place_.exchange(place);
        steps_.fetch_add(1);
        if (before == Place::Waiting) wokenUp_.store(false);
        if (asleep_.load()) rouse();
        return before;
    }
    // Any thread: a wake-up was sent to the main thread's wait.
    void woken() {
        wokenUp_.store(true);
        if (asleep_.load()) rouse();
    }
    // Ends the watch (joined before this returns).
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    bool stuck() const {
        const Place place = place_.load();
        return place == Place::Asking || (place == Place::Waiting && wokenUp_.load());
    }
    void rouse() {
        {
            const std::lock_guard lock(mutex_);
            asleep_.store(false);
        }
        changed_.notify_one();
    }
    void run() {
        ::pthread_setname_np(::pthread_self(), kThreadName);
        std::unique_lock lock(mutex_);
        std::uint64_t seen = steps_.load();
        int still = 0;
        while (!changed_.wait_for(lock, tick_, [&] { return stopped_; })) {
            const std::uint64_t now = steps_.load();
            still = stuck() && now == seen ? still + 1 : 0;
            seen = now;
            if (still >= kTicks) {
                Log::write(line_);
                std::_Exit(1);
            }
            if (place_.load() != Place::Waiting || wokenUp_.load()) continue;
            // At rest: asleep until the main thread leaves its wait or a wake-up is sent to
            // it. Told it sleeps first, then looked at again, so a move meanwhile is not missed.
            asleep_.store(true);
            if (place_.load() == Place::Waiting && !wokenUp_.load() && steps_.load() == now) {
                changed_.wait(lock, [&] { return stopped_ || !asleep_.load(); });
            }
            asleep_.store(false);
            seen = steps_.load();
        }
    }

    const std::chrono::steady_clock::duration tick_;
    const std::string line_;
    std::atomic<Place> place_{Place::Elsewhere};
    std::atomic<std::uint64_t> steps_{0};
    std::atomic<bool> wokenUp_{false};
    std::atomic<bool> asleep_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
    std::thread thread_;
};

// The main thread at `place` for the guard's life, then back where it was (nothing without a
// watch: a window not started).
class InDisplay {
public:
    InDisplay(DisplayWatch* watch, DisplayWatch::Place place)
        : watch_(watch), before_(watch ? watch->moveTo(place) : place) {}
    ~InDisplay() {
        if (watch_) watch_->moveTo(before_);
    }
    InDisplay(const InDisplay&) = delete;
    InDisplay& operator=(const InDisplay&) = delete;

private:
    DisplayWatch* watch_;
    DisplayWatch::Place before_;
};

}  // namespace window

namespace {

using window::DisplayWatch;
using window::InDisplay;

// The main run loop waits in the window: on SDL's queue, where work posted from another thread
// puts an event of the window's own.
class LoopWaiter final : public RunLoop::Waiter {
public:
    LoopWaiter(DesktopWindow& window, Uint32 wakeEvent, std::shared_ptr<DisplayWatch> watch)
        : window_(window), wakeEvent_(wakeEvent), watch_(std::move(watch)) {}
    void wait(std::optional<double> seconds) override { window_.wait(seconds); }
    void wake() override {
        // Told first: the main thread clears it as it leaves its wait, so a wait that follows
        // with the flag still set is one whose wake-up event is on SDL's queue already.
        watch_->woken();
        SDL_Event event{};
        event.type = wakeEvent_;
        sdl().PushEvent(&event);
    }

private:
    DesktopWindow& window_;
    const Uint32 wakeEvent_;
    const std::shared_ptr<DisplayWatch> watch_;
};

}  // namespace

struct DesktopWindow::Impl {
    // Once the window is started; it stops after the window's end has left the display.
    std::shared_ptr<DisplayWatch> watch;
    double answerPatience = DesktopWindow::kAnswerPatience;
    SDL_Window* window = nullptr;
    Renderer screen;
    std::unique_ptr<BitmapContext> canvas;
    // The window's surface (and its pixels) when the canvas was made, and whether the canvas
    // draws straight into it rather than into memory of its own that frames are copied from.
    SDL_Surface* boundTo = nullptr;
    void* boundPixels = nullptr;
    bool direct = false;
    double zoom = 1;
    PlacedList shown;
    bool drawnOnce = false;
    // The window's pixels may be gone (exposed again, resized): they are sent again whole.
    bool resend = false;
    bool minimised = false;
    bool hidden = false;
    std::vector<PixelRect> lastRepaint;
    Uint32 wakeEvent = 0;
    std::shared_ptr<RunLoop::Waiter> waiter;

    ~Impl() {
        if (waiter) RunLoop::main().setWaiter(nullptr);
        {
            const InDisplay asking = askingTheDisplay();
            if (window) sdl().DestroyWindow(window);
            sdl().QuitSubSystem(SDL_INIT_VIDEO);
        }
        if (watch) watch->stop();
    }

    // The main thread in a call that waits for the display's answer, for the guard's life.
    InDisplay askingTheDisplay() const { return {watch.get(), DisplayWatch::Place::Asking}; }

    PixelRect canvasPixels() const {
        const BitmapContext::NativePixels frame = canvas->nativePixels();
        return {0, 0, frame.width, frame.height};
    }

    // The canvas for the window's surface as it is now. The surface holds the display's 32-bit
    // words, almost always 0x00RRGGBB, which cairo draws into straight: no frame of its own and
    // no copy. Anything else gets a canvas of its own, copied over and converted. Whether the
    // canvas is another than before (a new surface after a resize).
    bool bindCanvas() {
        SDL_Surface* surface = nullptr;
        {
            const InDisplay asking = askingTheDisplay();
            surface = sdl().GetWindowSurface(window);
        }
        void* pixels = surface ? surface->pixels : nullptr;
        if (canvas && surface == boundTo && pixels == boundPixels) return false;
        boundTo = surface;
        boundPixels = pixels;
        direct = false;
        if (surface && surface->format->BytesPerPixel == 4 && sameLayout(*surface->format)) {
            if (auto onto = BitmapContext::onto(static_cast<std::uint8_t*>(pixels), surface->w,
                                                surface->h, surface->pitch, zoom)) {
                canvas = std::make_unique<BitmapContext>(std::move(*onto));
                direct = true;
                return true;
            }
        }
        canvas = std::make_unique<BitmapContext>(Screen::main().bounds().size, zoom);
        return true;
    }

    static bool sameLayout(const SDL_PixelFormat& f) {
        return f.Rmask == 0xFF0000 && f.Gmask == 0xFF00 && f.Bmask == 0xFF;
    }

    // Shows the rectangles of the canvas in the window, copied into its surface first unless
    // the canvas is that surface.
    bool present(const std::vector<PixelRect>& rects) {
        const InDisplay asking = askingTheDisplay();
        SDL_Surface* surface = sdl().GetWindowSurface(window);
        if (!surface || surface->format->BytesPerPixel != 4) return false;
        const BitmapContext::NativePixels frame = canvas->nativePixels();
        const bool copy = !direct;  // bindCanvas() ran first: the canvas is this surface
        // The canvas holds cairo's native 0xAARRGGBB words, opaque on the screen's black ground.
        const SDL_PixelFormat& f = *surface->format;
        const bool same = sameLayout(f);
        std::vector<SDL_Rect> shown;
        for (const PixelRect& r : rects) {
            const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
            const int x1 = std::min({r.x + r.width, frame.width, surface->w});
            const int y1 = std::min({r.y + r.height, frame.height, surface->h});
            if (x1 <= x0 || y1 <= y0) continue;
            shown.push_back({x0, y0, x1 - x0, y1 - y0});
            if (!copy) continue;
            for (int y = y0; y < y1; ++y) {
                const auto* from = reinterpret_cast<const std::uint32_t*>(
                                       frame.data + static_cast<std::ptrdiff_t>(y) * frame.stride) +
                                   x0;
                auto* to = reinterpret_cast<std::uint32_t*>(
                               static_cast<std::uint8_t*>(surface->pixels) +
                               static_cast<std::ptrdiff_t>(y) * surface->pitch) +
                           x0;
                if (same) {
                    std::memcpy(to, from, static_cast<std::size_t>(x1 - x0) * 4);
                    continue;
                }
                for (int x = 0; x < x1 - x0; ++x) {
                    const std::uint32_t p = from[x];
                    to[x] = (((p >> 16) & 0xFF) >> f.Rloss << f.Rshift) |
                            (((p >> 8) & 0xFF) >> f.Gloss << f.Gshift) |
                            ((p & 0xFF) >> f.Bloss << f.Bshift) | f.Amask;
                }
            }
        }
        return shown.empty() || sdl().UpdateWindowSurfaceRects(window, shown.data(),
                                                               static_cast<int>(shown.size())) == 0;
    }
};

bool DesktopWindow::displayAvailable() {
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

std::unique_ptr<DesktopWindow> DesktopWindow::open() {
    return open(Options{});
}

std::unique_ptr<DesktopWindow> DesktopWindow::open(Options options) {
    if (!SdlLibrary::get()) {
        Log::write("desktop window: SDL2 is not installed");
        return nullptr;
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", options.patience);
    const OpenDeadline deadline(options.patience, "desktop window: no window on the display " +
                                                      displayName() + " after " + seconds +
                                                      " s; ending\n");
    sdl().SetHint(SDL_HINT_VIDEODRIVER, driversOfTheDisplay());
    // The input method shows its own window for composed text; SDL hands over the result.
    sdl().SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // A click that focuses the window is a touch too.
    sdl().SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SIGINT and SIGTERM are the program's: they end it through Application::terminate().
    sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Frames are drawn whole in memory and only their changed rectangles copied to the window:
    // the window's own surface (X11 shared memory) is the cheapest way there. Left to itself,
    // SDL puts an OpenGL texture behind that surface, and without a GPU that is Mesa's software
    // rasteriser with its threads and memory, busy on every frame.
    sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Before SDL's X11 video starts, which keeps the X error handler it finds.
    if (isSet("DISPLAY")) letEventsToGoneWindowsPass();
    if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::write("desktop window: cannot reach the display " + displayName() + " (" +
                   sdl().GetError() + ")");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->answerPatience = options.answerPatience;
    int zoom = options.zoom;
    if (zoom != 1 && zoom != 2) {
        SDL_Rect usable{};
        const double needed = Screen::main().bounds().height() * 2 + kDecorationAllowance;
        zoom = sdl().GetDisplayUsableBounds(0, &usable) == 0 && usable.h >= needed ? 2 : 1;
    }
    const Size points = Screen::main().bounds().size;
    const int width = static_cast<int>(std::lround(points.width * zoom));
    const int height = static_cast<int>(std::lround(points.height * zoom));
    impl->window = sdl().CreateWindow("drapolix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width, height, SDL_WINDOW_SHOWN);
    if (!impl->window || !sdl().GetWindowSurface(impl->window)) {
        Log::write(std::string("desktop window: cannot open (") + sdl().GetError() + ")");
        return nullptr;
    }
    impl->wakeEvent = sdl().RegisterEvents(1);
    impl->zoom = zoom;
    impl->bindCanvas();
    // Text input is on from the start in SDL; it follows the first responder from here.
    sdl().StopTextInput();
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(impl), zoom));
}

DesktopWindow::DesktopWindow(std::unique_ptr<Impl> impl, int zoom)
    : impl_(std::move(impl)), zoom_(zoom) {}

DesktopWindow::~DesktopWindow() = default;

std::uint32_t DesktopWindow::windowId() const {
    return sdl().GetWindowID(impl_->window);
}

void DesktopWindow::start() {
    if (impl_->waiter || closed_) return;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", impl_->answerPatience);
    impl_->watch = std::make_shared<DisplayWatch>(
        impl_->answerPatience, "desktop window: the display " + displayName() +
                                   " stopped answering (nothing for " + seconds + " s); ending");
    impl_->waiter = std::make_shared<LoopWaiter>(*this, impl_->wakeEvent, impl_->watch);
    RunLoop::main().setWaiter(impl_->waiter);
    // The first frame comes first on the loop's first turn, before the work the launch posts
    // (the workers of its requests and its IM connection start there), as --first-frame has it.
    RunLoop::main().post(unbound([this, started = std::weak_ptr<RunLoop::Waiter>(impl_->waiter)] {
        if (started.lock() && !closed_) look(false);
    }));
}

void DesktopWindow::wait(std::optional<double> seconds) {
    if (closed_) return;
    const bool handled = handleEvents();
    if (closed_) return;
    const double now = RunLoop::main().now();
    // What the events did runs first (the loop's ready work); the look comes after it. Events
    // that come in every wait (another thread's posts, a pointer moving, a queue of the
    // display's) hold a due look back by a frame's interval at most: the screen goes on
    // showing what the app does.
    if (handled) {
        if (!heldSince_) heldSince_ = now;
        if (now < *heldSince_ + kFrameInterval) return;
    }
    std::optional<double> lookAt;
    if (!lastLook_ || now >= *lastLook_ + kFrameInterval) {
        // Between two looks of the started window only its events and the loop's work change
        // views: with neither, only time has passed.
        look(!eventsSinceLook_ && RunLoop::main().tasksRun() == tasksAtLook_);
        if (nextChange_) lookAt = std::max(*nextChange_, now + kFrameInterval);
    } else {
        lookAt = *lastLook_ + kFrameInterval;  // work ran since: look again at the frame's pace
    }
    if (!trimmed_ && lastFrame_) {
        const double trimAt = *lastFrame_ + kTrimAfter;
        if (now >= trimAt) {
            impl_->screen.keepOnlyPicturesOf(impl_->shown.list());
            malloc_trim(0);
            trimmed_ = true;
        } else {
            lookAt = std::min(lookAt.value_or(trimAt), trimAt);
        }
    }
    nextLook_ = lookAt;
    std::optional<double> sleep = seconds;
    if (lookAt) sleep = std::min(seconds.value_or(*lookAt - now), *lookAt - now);
    const int milliseconds = sleep ? static_cast<int>(std::ceil(std::max(0.0, *sleep) * 1000)) : -1;
    const InDisplay waiting(impl_->watch.get(), DisplayWatch::Place::Waiting);
    sdl().WaitEventTimeout(nullptr, milliseconds);
}

Point DesktopWindow::toPoints(double x, double y) const {
    return {x / zoom_, y / zoom_};
}

void DesktopWindow::processEvents() {
    handleEvents();
    if (!closed_) look(false);
}

bool DesktopWindow::handleEvents() {
    SDL_Event event;
    bool handled = false;
    const auto poll = [&] {
        const InDisplay asking = impl_->askingTheDisplay();
        return sdl().PollEvent(&event) != 0;
    };
    while (!closed_ && poll()) {
        handleEvent(&event);
        handled = true;
    }
    eventsSinceLook_ = eventsSinceLook_ || handled;
    return handled;
}

void DesktopWindow::look(bool onlyTimePassed) {
    lastLook_ = RunLoop::main().now();
    heldSince_.reset();
    updateTextInput();
    redrawIfChanged(onlyTimePassed);
    tasksAtLook_ = RunLoop::main().tasksRun();
    eventsSinceLook_ = false;
}

void DesktopWindow::close() {
    closed_ = true;
    // The loop waits on its own again; the application ends it.
    if (impl_->waiter) {
        RunLoop::main().setWaiter(nullptr);
        impl_->waiter = nullptr;
    }
    Application::shared().terminate();
}

void DesktopWindow::handleEvent(const void* raw) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    Application& app = Application::shared();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            pointer_ = toPoints(event.button.x, event.button.y);
            fingerDown_ = app.touchDown(pointer_);
            break;
        case SDL_MOUSEMOTION:
            pointer_ = toPoints(event.motion.x, event.motion.y);
            if (fingerDown_) app.touchMove(pointer_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !fingerDown_) break;
            pointer_ = toPoints(event.button.x, event.button.y);
            fingerDown_ = false;
            app.touchUp(pointer_);
            break;
        case SDL_MOUSEWHEEL: {
            const double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            app.scrollWheel(pointer_, {event.wheel.preciseX * flip * kWheelStep,
                                       -event.wheel.preciseY * flip * kWheelStep});
            break;
        }
        case SDL_TEXTINPUT:
            app.insertText(event.text.text);
            break;
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
                case SDLK_BACKSPACE:
                    app.deleteBackward();
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    // A field takes it as its return key, a text view as a new line.
                    app.insertText("\n");
                    break;
                default:
                    break;
            }
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    app.resignActive();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    impl_->minimised = true;
                    app.enterBackground();
                    break;
                // SDL leaves minimised on any of these (a window shown again or maximised
                // comes with no RESTORED): waiting for that one alone kept every frame back.
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    impl_->minimised = false;
                    impl_->resend = true;
                    app.becomeActive();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    app.becomeActive();
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    impl_->hidden = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    impl_->hidden = false;
                    impl_->resend = true;
                    if (std::exchange(impl_->minimised, false)) app.becomeActive();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    impl_->resend = true;  // what was on screen may be lost
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    close();
                    break;
                default:
                    break;
            }
            break;
        case SDL_QUIT:
            close();
            break;
        default:
            break;
    }
}

// The input method follows the first responder: on while a text input has it, with its
// window placed at that input.
void DesktopWindow::updateTextInput() {
    const InDisplay asking = impl_->askingTheDisplay();
    const auto* responder = dynamic_cast<const View*>(Responder::currentFirstResponder());
    const bool wanted = responder && responder->showsKeyboard();
    if (wanted) {
        const Rect r = responder->convertRect(responder->bounds(), nullptr);
        SDL_Rect at{static_cast<int>(r.x() * zoom_), static_cast<int>(r.y() * zoom_),
                    static_cast<int>(r.width() * zoom_), static_cast<int>(r.height() * zoom_)};
        sdl().SetTextInputRect(&at);
        if (!sdl().IsTextInputActive()) sdl().StartTextInput();
    } else if (sdl().IsTextInputActive()) {
        sdl().StopTextInput();
    }
}

bool DesktopWindow::isShowing() const {
    Uint32 flags = 0;
    {
        const InDisplay asking = impl_->askingTheDisplay();
        flags = sdl().GetWindowFlags(impl_->window);
    }
    return !impl_->minimised && !impl_->hidden &&
           !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

const std::vector<PixelRect>& DesktopWindow::lastRepaint() const {
    return impl_->lastRepaint;
}

std::size_t DesktopWindow::stepsPlaced() const {
    return impl_->shown.stepsPlaced();
}

// Only what changed is drawn and sent: the display lists of the last frame and this one tell
// which pixels can differ. Nothing at all while nobody can see the window.
void DesktopWindow::redrawIfChanged(bool onlyTimePassed) {
    nextChange_.reset();
    if (!isShowing()) return;
    if (impl_->bindCanvas()) impl_->drawnOnce = false;
    if (onlyTimePassed && impl_->drawnOnce && !impl_->resend &&
        impl_->screen.canRecordLivePartsOf(impl_->shown.list())) {
        redrawLiveParts();
        return;
    }
    DisplayList list = impl_->screen.recordScreen();
    nextChange_ = list.nextChange();
    const PixelRect whole = impl_->canvasPixels();
    if (impl_->drawnOnce && list == impl_->shown.list()) {
        if (impl_->resend && impl_->present({whole})) impl_->resend = false;
        return;
    }
    PlacedList placed = impl_->screen.place(std::move(list), Renderer::toPixels(*impl_->canvas));
    std::vector<PixelRect> changed = impl_->drawnOnce
                                         ? PlacedList::changedPixels(impl_->shown, placed, whole)
                                         : std::vector<PixelRect>{whole};
    impl_->shown = std::move(placed);
    impl_->drawnOnce = true;
    draw(std::move(changed));
}

// Only time has passed since the last frame: the screen shows what it did but for the live
// parts of its list (a turning ring), which alone are recorded again, and drawn where they were
// and where they are now. The rest of the screen is neither recorded nor compared, and only
// the parts are placed again when no other step's placing depends on them.
void DesktopWindow::redrawLiveParts() {
    const PlacedList& shown = impl_->shown;
    std::vector<DisplayList> parts = impl_->screen.recordLiveParts(shown.list());
    std::optional<double> next = shown.list().wholeChange();
    std::vector<Rect> boxes;
    std::vector<bool> moved(parts.size(), false);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::optional<double> at = parts[i].nextChange();
        if (at && (!next || *at < *next)) next = at;
        const DisplayList::Live& part = shown.list().live()[i];
        const auto& was = shown.list().ops();
        const auto& now = parts[i].ops();
        moved[i] = !std::equal(was.begin() + static_cast<std::ptrdiff_t>(part.begin),
                               was.begin() + static_cast<std::ptrdiff_t>(part.end), now.begin(),
                               now.end());
        if (moved[i]) boxes.push_back(shown.reach(part.begin, part.end));
    }
    nextChange_ = next;
    if (boxes.empty()) return;
    const std::vector<DisplayList::Replaced> replaced =
        impl_->screen.placeLiveParts(impl_->shown, std::move(parts));
    for (std::size_t i = 0; i < replaced.size(); ++i) {
        if (moved[i]) boxes.push_back(impl_->shown.reach(replaced[i].begin, replaced[i].end));
    }
    draw(PlacedList::pixelsAround(boxes, impl_->canvasPixels()));
}

// Plays the shown list into the changed pixels and sends them to the display.
void DesktopWindow::draw(std::vector<PixelRect> changed) {
    const PixelRect whole = impl_->canvasPixels();
    if (!changed.empty()) {
        const std::uint64_t lessons = impl_->screen.lessonsLearnt();
        impl_->screen.play(impl_->shown, *impl_->canvas, changed);
        // Views found to draw nothing themselves: placed again, the next frame compares like
        // with like instead of repainting them.
        if (impl_->screen.lessonsLearnt() != lessons) {
            impl_->shown =
                impl_->screen.place(DisplayList(impl_->shown.list()), impl_->shown.toPixels());
        }
        impl_->lastRepaint = changed;
        ++framesDrawn_;
        lastFrame_ = lastLook_;
        trimmed_ = false;
    }
    if (impl_->resend) changed.assign(1, whole);
    if (!changed.empty() && impl_->present(changed)) impl_->resend = false;
}

}  // namespace sys
