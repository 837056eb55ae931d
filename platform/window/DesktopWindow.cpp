#include "platform/window/DesktopWindow.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/SdlLibrary.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BitmapContext.h"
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
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Renderer screen;
    std::unique_ptr<BitmapContext> canvas;
    DisplayList shown;
    bool drawnOnce = false;
    std::shared_ptr<Timer> timer;

    ~Impl() {
        if (timer) timer->invalidate();
        if (texture) sdl().DestroyTexture(texture);
        if (renderer) sdl().DestroyRenderer(renderer);
        if (window) sdl().DestroyWindow(window);
        sdl().QuitSubSystem(SDL_INIT_VIDEO);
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
    // Each frame arrives whole from the renderer: SDL only copies it to the window, which its
    // software renderer does without loading a GL driver.
    if (impl->window)
        impl->renderer = sdl().CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (impl->renderer) {
        impl->texture = sdl().CreateTexture(impl->renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (!impl->texture) {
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
    impl_->timer = Timer::scheduled(kFrameInterval, true, [this](Timer& timer) {
        if (closed_) {
            timer.invalidate();
            return;
        }
        processEvents();
    });
}

Point DesktopWindow::toPoints(double x, double y) const {
    return {x / zoom_, y / zoom_};
}

void DesktopWindow::processEvents() {
    SDL_Event event;
    while (!closed_ && sdl().PollEvent(&event)) handleEvent(&event);
    if (closed_) return;
    updateTextInput();
    redrawIfChanged();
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
                    app.enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    app.becomeActive();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    impl_->drawnOnce = false;  // what was on screen may be lost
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

void DesktopWindow::redrawIfChanged() {
    DisplayList list = impl_->screen.recordScreen();
    if (impl_->drawnOnce && list == impl_->shown) return;
    impl_->screen.play(list, *impl_->canvas);
    const BitmapContext::NativePixels frame = impl_->canvas->nativePixels();
    sdl().UpdateTexture(impl_->texture, nullptr, frame.data, frame.stride);
    sdl().RenderClear(impl_->renderer);
    sdl().RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
    sdl().RenderPresent(impl_->renderer);
    impl_->shown = std::move(list);
    impl_->drawnOnce = true;
    ++framesDrawn_;
}

}  // namespace sys
