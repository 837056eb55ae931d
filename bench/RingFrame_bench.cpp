// A frame of the window in which only the summons button's ring has turned, on a screen like the
// man's home (a list under a bar, the tab bar with the button at the bottom), in a desktop window
// of SDL's dummy driver at two pixels a point; beside a bare SDL and cairo program turning the
// same picture in the same box of a window of the same size: it paints the box's ground, the
// ring turned and the mascot over it, and sends the box to the window.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "bench/launch/BareRing.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "platform/window/DesktopWindow.h"
#include "summon/CallView.h"
#include "testing/SandboxTest.h"

namespace {

constexpr double kFrame = 1.0 / 60;
using namespace bare_ring;
static_assert(kMascotSide == CallView::kProfileSize);

class Rows : public sys::TableViewDataSource {
public:
    std::int64_t numberOfRowsInSection(sys::TableView&, std::int64_t) override { return 20; }
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(sys::TableView&,
                                                              const sys::IndexPath& path) override {
        auto cell = std::make_shared<sys::TableViewCell>(sys::TableViewCellStyle::Subtitle);
        cell->textLabel()->setText("简约衬衫的五种搭法 " + std::to_string(path.row));
        cell->detailTextLabel()->setText("苏小暖的私人搭配课堂开课啦");
        return cell;
    }
};

// The home-like screen in a started desktop window, its ring turning, on a manual clock.
class TurningScreen {
public:
    TurningScreen() {
        testing::resetProcessState();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        sys::RunLoop::main().setClock(clock_);
        auto list = std::make_shared<sys::ViewController>();
        list->navigationItem()->setTitle("最新");
        auto table = std::make_shared<sys::TableView>(sys::Rect{0, 64, 320, 504 - kBarHeight});
        table->setDataSource(rows_);
        list->view()->addSubview(table);
        window_ = std::make_shared<sys::Window>();
        window_->setRootViewController(std::make_shared<sys::NavigationController>(list));
        auto bar = std::make_shared<sys::ImageView>(sys::Image::named("bg_home_manager"));
        bar->setFrame({0, 568 - kBarHeight, 320, kBarHeight});
        window_->addSubview(bar);
        button_ = sys::View::make<CallView>(sys::Rect{0, 0, kRingSide, kRingSide});
        button_->circleView()->setImage(sys::Image::named("icon_manager_bg"));
        button_->profileView()->setImage(sys::Image::named("icon_manager_vadu"));
        button_->setCenter({kRingX, kRingY});
        window_->addSubview(button_);
        window_->makeKeyAndVisible();
        button_->transformAnimationStart();
        desktop_ = sys::DesktopWindow::open({2});
        sys::RunLoop::main().runUntilIdle();
        desktop_->processEvents();
        frame();  // the ring's start on the loop: a whole look
    }
    ~TurningScreen() {
        desktop_.reset();
        window_.reset();
        testing::resetProcessState();
    }
    bool opened() const { return desktop_ != nullptr; }
    // The next frame as the started window's wait draws it.
    void frame() {
        clock_->advance(kFrame);
        desktop_->wait(0.0);
    }
    // The next frame looked at whole, as every frame was before.
    void frameRecordedWhole() {
        clock_->advance(kFrame);
        desktop_->processEvents();
    }
    std::uint64_t framesDrawn() const { return desktop_->framesDrawn(); }

private:
    std::shared_ptr<sys::ManualClock> clock_ = std::make_shared<sys::ManualClock>();
    std::shared_ptr<Rows> rows_ = std::make_shared<Rows>();
    std::shared_ptr<sys::Window> window_;
    std::shared_ptr<CallView> button_;
    std::unique_ptr<sys::DesktopWindow> desktop_;
};

void ringFrames(benchmark::State& state, bool whole) {
    TurningScreen screen;
    if (!screen.opened()) {
        state.SkipWithError("no window");
        return;
    }
    const auto before = screen.framesDrawn();
    for (auto _ : state) {
        if (whole) {
            screen.frameRecordedWhole();
        } else {
            screen.frame();
        }
    }
    // Every frame drew: the ring turned in each.
    state.counters["drawn"] = benchmark::Counter(static_cast<double>(screen.framesDrawn() - before),
                                                 benchmark::Counter::kAvgIterations);
}

void BM_RingFrame(benchmark::State& state) {
    ringFrames(state, false);
}
BENCHMARK(BM_RingFrame)->Unit(benchmark::kMicrosecond);

// The same frames looked at whole: the screen recorded, placed and compared with the last.
void BM_RingFrameRecordedWhole(benchmark::State& state) {
    ringFrames(state, true);
}
BENCHMARK(BM_RingFrameRecordedWhole)->Unit(benchmark::kMicrosecond);

// A toolkit picture as a cairo surface (premultiplied), made once before the timing.
cairo_surface_t* surfaceOf(const sys::ImagePtr& image) {
    const sys::PixelBuffer& pixels = image->pixels();
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width, pixels.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixels.height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint8_t* p = pixels.at(x, y);
            const auto premultiplied = [&](int c) {
                return static_cast<std::uint32_t>(c * p[3] / 255);
            };
            row[x] = (static_cast<std::uint32_t>(p[3]) << 24) | (premultiplied(p[0]) << 16) |
                     (premultiplied(p[1]) << 8) | premultiplied(p[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

void BM_BareRingFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no video");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bare ring", 0, 0, 640, 1136, SDL_WINDOW_SHOWN);
    SDL_Surface* target = SDL_GetWindowSurface(window);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(target->pixels), CAIRO_FORMAT_RGB24, target->w, target->h,
        target->pitch);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    cairo_surface_t* bar = surfaceOf(sys::Image::named("bg_home_manager"));
    cairo_surface_t* ring = surfaceOf(sys::Image::named("icon_manager_bg"));
    cairo_surface_t* mascot = surfaceOf(sys::Image::named("icon_manager_vadu"));
    const SDL_Rect box = ringBox();
    double angle = 0;
    for (auto _ : state) {
        angle = std::fmod(angle + 2 * std::numbers::pi * kFrame / 2, 2 * std::numbers::pi);
        paintRingFrame(cr, box, bar, ring, mascot, angle);
        cairo_surface_flush(surface);
        SDL_UpdateWindowSurfaceRects(window, &box, 1);
    }
    cairo_surface_destroy(mascot);
    cairo_surface_destroy(ring);
    cairo_surface_destroy(bar);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_BareRingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
