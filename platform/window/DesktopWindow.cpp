#include "platform/window/DesktopWindow.h"

#include <SDL.h>

#include <malloc.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/SdlLibrary.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/PlacedList.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/View.h"

namespace sys {

namespace {

// Only reached once open() found the library.
const SdlLibrary& sdl() {
    return *SdlLibrary::get();
}

constexpr double kFrameInterval = 1.0 / 60;
// Once nothing has happened for a second, the window looks 20 times a second instead of 60:
// recording an unchanged screen and waking up for it cost more than all else at rest. Any event
// or change brings it back to 60 at once.
constexpr double kRestingInterval = 1.0 / 20;
constexpr int kQuietTicksBeforeResting = 60;
// How far one notch of the wheel scrolls.
constexpr double kWheelStep = 40;
// Room a display needs beyond the window's height for its title bar and panels.
constexpr int kDecorationAllowance = 60;

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

struct DesktopWindow::Impl {
    SDL_Window* window = nullptr;
    Renderer screen;
    std::unique_ptr<BitmapContext> canvas;
    PlacedList shown;
    bool drawnOnce = false;
    // The window's pixels may be gone (exposed again, resized): they are sent again whole.
    bool resend = false;
    bool minimised = false;
    bool hidden = false;
    std::vector<PixelRect> lastRepaint;
    std::shared_ptr<Timer> timer;

    ~Impl() {
        if (timer) timer->invalidate();
        if (window) sdl().DestroyWindow(window);
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
    }

    PixelRect canvasPixels() const {
        const BitmapContext::NativePixels frame = canvas->nativePixels();
        return {0, 0, frame.width, frame.height};
    }

    // Copies the rectangles of the canvas into the window's surface and shows them.
    bool present(const std::vector<PixelRect>& rects) {
        SDL_Surface* surface = sdl().GetWindowSurface(window);
        if (!surface || surface->format->BytesPerPixel != 4) return false;
        const BitmapContext::NativePixels frame = canvas->nativePixels();
        // The canvas holds cairo's native 0xAARRGGBB words, opaque on the screen's black ground;
        // the window's surface is the display's 32-bit format, almost always 0x00RRGGBB.
        const SDL_PixelFormat& f = *surface->format;
        const bool sameLayout = f.Rmask == 0xFF0000 && f.Gmask == 0xFF00 && f.Bmask == 0xFF;
        std::vector<SDL_Rect> shown;
        for (const PixelRect& r : rects) {
            const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
            const int x1 = std::min({r.x + r.width, frame.width, surface->w});
            const int y1 = std::min({r.y + r.height, frame.height, surface->h});
            if (x1 <= x0 || y1 <= y0) continue;
            for (int y = y0; y < y1; ++y) {
                const auto* from = reinterpret_cast<const std::uint32_t*>(
                                       frame.data + static_cast<std::ptrdiff_t>(y) * frame.stride) +
                                   x0;
                auto* to = reinterpret_cast<std::uint32_t*>(
                               static_cast<std::uint8_t*>(surface->pixels) +
                               static_cast<std::ptrdiff_t>(y) * surface->pitch) +
                           x0;
                if (sameLayout) {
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
            shown.push_back({x0, y0, x1 - x0, y1 - y0});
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
    // The input method shows its own window for composed text; SDL hands over the result.
    sdl().SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // A click that focuses the window is a touch too.
    sdl().SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SIGINT and SIGTERM end the program as they always did (the audio layer says the same).
    sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Frames are drawn whole in memory and only their changed rectangles copied to the window:
    // the window's own surface (X11 shared memory) is the cheapest way there. Left to itself,
    // SDL puts an OpenGL texture behind that surface, and without a GPU that is Mesa's software
    // rasteriser with its threads and memory, busy on every frame.
    sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::write(std::string("desktop window: no video (") + sdl().GetError() + ")");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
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
    impl->canvas = std::make_unique<BitmapContext>(points, zoom);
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
    if (impl_->timer) return;
    schedule(kFrameInterval);
}

void DesktopWindow::schedule(double interval) {
    if (impl_->timer) impl_->timer->invalidate();
    interval_ = interval;
    impl_->timer = Timer::scheduled(interval, true, [this](Timer& timer) {
        if (closed_) {
            timer.invalidate();
            return;
        }
        const bool busy = processEvents();
        quietTicks_ = busy ? 0 : quietTicks_ + 1;
        if (busy && interval_ != kFrameInterval) {
            schedule(kFrameInterval);
        } else if (quietTicks_ >= kQuietTicksBeforeResting && interval_ != kRestingInterval) {
            schedule(kRestingInterval);
            // What the busy spell freed (decoded replies, layouts of screens gone) goes back to
            // the system while nothing happens.
            malloc_trim(0);
        }
    });
}

Point DesktopWindow::toPoints(double x, double y) const {
    return {x / zoom_, y / zoom_};
}

bool DesktopWindow::processEvents() {
    SDL_Event event;
    bool handled = false;
    while (!closed_ && sdl().PollEvent(&event)) {
        handleEvent(&event);
        handled = true;
    }
    if (closed_) return handled;
    updateTextInput();
    const std::uint64_t drawn = framesDrawn_;
    redrawIfChanged();
    return handled || framesDrawn_ != drawn;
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
                case SDL_WINDOWEVENT_RESTORED:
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
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    impl_->resend = true;  // what was on screen may be lost
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    closed_ = true;
                    app.terminate();
                    break;
                default:
                    break;
            }
            break;
        case SDL_QUIT:
            closed_ = true;
            app.terminate();
            break;
        default:
            break;
    }
}

// The input method follows the first responder: on while a text input has it, with its
// window placed at that input.
void DesktopWindow::updateTextInput() {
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
    const Uint32 flags = sdl().GetWindowFlags(impl_->window);
    return !impl_->minimised && !impl_->hidden &&
           !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

const std::vector<PixelRect>& DesktopWindow::lastRepaint() const {
    return impl_->lastRepaint;
}

// Only what changed is drawn and sent: the display lists of the last frame and this one tell
// which pixels can differ. Nothing at all while nobody can see the window.
void DesktopWindow::redrawIfChanged() {
    if (!isShowing()) return;
    DisplayList list = impl_->screen.recordScreen();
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
    }
    if (impl_->resend) changed.assign(1, whole);
    if (!changed.empty() && impl_->present(changed)) impl_->resend = false;
}

}  // namespace sys
