// Drawing a whole window at the phone's scale (a navigation bar over a table whose first 8 rows
// fill the screen), beside the same screen drawn by a bare cairo and pango program, and the floor
// any drawing of that size pays: a bare cairo fill of a surface of the same size.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BareScreen.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TableViewCell.h"
#include "platform/uikit/ViewController.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

constexpr double kScale = 2;

// A 80 x 80-pixel avatar: a soft gradient, as a downloaded photo would be.
sys::ImagePtr avatar(int seed) {
    sys::PixelBuffer pixels(80, 80);
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 80; ++x) {
            std::uint8_t* p = pixels.at(x, y);
            p[0] = static_cast<std::uint8_t>(x * 2 + seed * 4);
            p[1] = static_cast<std::uint8_t>(y * 3);
            p[2] = static_cast<std::uint8_t>(160 + seed * 4);
            p[3] = 255;
        }
    }
    return sys::Image::withPixels(std::move(pixels), 2);
}

class Stylists : public sys::TableViewDataSource, public sys::TableViewDelegate {
public:
    std::int64_t numberOfRowsInSection(sys::TableView&, std::int64_t) override { return 20; }
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(sys::TableView&,
                                                              const sys::IndexPath& path) override {
        auto cell = std::make_shared<sys::TableViewCell>(sys::TableViewCellStyle::Subtitle);
        cell->setFrame({0, 0, 320, 64});
        cell->imageView()->setImage(avatar(static_cast<int>(path.row)));
        cell->imageView()->layer().cornerRadius = 20;
        cell->imageView()->setClipsToBounds(true);
        cell->textLabel()->setText("女神 Stylist " + std::to_string(path.row));
        cell->detailTextLabel()->setText("擅长日系穿搭 · 5 years · 上海");
        cell->setAccessoryType(sys::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    double heightForRowAtIndexPath(sys::TableView&, const sys::IndexPath&) override { return 64; }
};

// A navigation bar over a table of 20 rows with avatars and two lines of text each; 8 of them
// are on the screen.
class Screen {
public:
    Screen() {
        testing::resetProcessState();
        auto list = std::make_shared<sys::ViewController>();
        list->navigationItem()->setTitle("推荐女神");
        table_ = std::make_shared<sys::TableView>(sys::Rect{0, 64, 320, 504});
        table_->setDataSource(stylists_);
        table_->setDelegate(stylists_);
        list->view()->addSubview(table_);
        window_ = std::make_shared<sys::Window>();
        window_->setRootViewController(std::make_shared<sys::NavigationController>(list));
        window_->makeKeyAndVisible();
        sys::RunLoop::main().runUntilIdle();
        window_->layoutIfNeeded();
    }
    ~Screen() { testing::resetProcessState(); }
    std::size_t rows() const { return table_->visibleCells().size(); }

private:
    std::shared_ptr<Stylists> stylists_ = std::make_shared<Stylists>();
    std::shared_ptr<sys::TableView> table_;
    std::shared_ptr<sys::Window> window_;
};

void BM_DrawWholeWindow(benchmark::State& state) {
    const Screen screen;
    sys::Renderer renderer;
    sys::BitmapContext canvas({320, 568}, kScale);
    for (auto _ : state) {
        renderer.play(renderer.recordScreen(), canvas);
        benchmark::DoNotOptimize(canvas.nativePixels().data);
    }
    state.counters["rows"] = static_cast<double>(screen.rows());
}
BENCHMARK(BM_DrawWholeWindow)->Unit(benchmark::kMillisecond);

// The first frame of a renderer: every picture converted and every text shaped afresh.
void BM_DrawWholeWindowCold(benchmark::State& state) {
    const Screen screen;
    sys::BitmapContext canvas({320, 568}, kScale);
    for (auto _ : state) {
        sys::Renderer renderer;
        renderer.play(renderer.recordScreen(), canvas);
        benchmark::DoNotOptimize(canvas.nativePixels().data);
    }
}
BENCHMARK(BM_DrawWholeWindowCold)->Unit(benchmark::kMillisecond);

// What the desktop window pays each tick to learn that nothing changed. No baseline: a program
// without the toolkit has no list to record.
void BM_RecordWholeWindow(benchmark::State& state) {
    const Screen screen;
    sys::Renderer renderer;
    for (auto _ : state) benchmark::DoNotOptimize(renderer.recordScreen());
}
BENCHMARK(BM_RecordWholeWindow)->Unit(benchmark::kMicrosecond);

// The same screen drawn directly: the status bar's clock, the bar with its title and hairline,
// then each row on screen with its round avatar, two lines of text, chevron and separator.
// `fresh`: every text shaped and every picture made afresh, as a program's first frame, on the
// canvas it keeps (the app's cold frame draws on its own canvas, kept too).
void drawBareWindow(benchmark::State& state, bool fresh) {
    constexpr double kBar = 64;
    constexpr double kRow = 64;
    constexpr int kRowsOnScreen = 8;
    std::vector<std::string> names;
    for (int row = 0; row < kRowsOnScreen; ++row)
        names.push_back("女神 Stylist " + std::to_string(row));
    const auto makeAvatars = [] {
        std::vector<cairo_surface_t*> avatars;
        for (int row = 0; row < kRowsOnScreen; ++row) {
            avatars.push_back(barescreen::picture(static_cast<std::uint8_t>(row * 4), 0,
                                                  static_cast<std::uint8_t>(160 + row * 4), true));
        }
        return avatars;
    };
    const auto draw = [&](barescreen::Canvas& canvas,
                          const std::vector<cairo_surface_t*>& avatars) {
        canvas.clear(1, 1, 1);
        canvas.fill(0, 0, 320, kBar, barescreen::kBarGrey, barescreen::kBarGrey,
                    barescreen::kBarGrey);
        canvas.text("16:36", 12, true, 145, 3, 0);
        canvas.text("推荐女神", 17, true, 126, 31, 0);
        canvas.fill(0, kBar - 0.5, 320, 0.5, barescreen::kHairlineGrey, barescreen::kHairlineGrey,
                    barescreen::kHairlineGrey);
        for (int row = 0; row < kRowsOnScreen; ++row) {
            const double top = kBar + row * kRow;
            canvas.circlePicture(avatars[static_cast<std::size_t>(row)], 15, top + 12, 40, 0);
            canvas.text(names[static_cast<std::size_t>(row)], 17, false, 70, top + 14.6, 0);
            canvas.text("擅长日系穿搭 · 5 years · 上海", 12, false, 70, top + 35, 0);
            canvas.chevron(305, top + kRow / 2);
            canvas.fill(15, top + kRow - 0.5, 305, 0.5, 0.78, 0.78, 0.8);
        }
        benchmark::DoNotOptimize(canvas.finish());
    };
    const auto release = [](const std::vector<cairo_surface_t*>& avatars) {
        for (cairo_surface_t* avatar : avatars) cairo_surface_destroy(avatar);
    };
    barescreen::Canvas canvas(320, 568);
    if (fresh) {
        for (auto _ : state) {
            canvas.forgetText();
            const std::vector<cairo_surface_t*> avatars = makeAvatars();
            draw(canvas, avatars);
            release(avatars);
        }
    } else {
        const std::vector<cairo_surface_t*> avatars = makeAvatars();
        for (auto _ : state) draw(canvas, avatars);
        release(avatars);
    }
    state.counters["rows"] = kRowsOnScreen;
}

void BM_BareCairoPangoWindow(benchmark::State& state) {
    drawBareWindow(state, false);
}
BENCHMARK(BM_BareCairoPangoWindow)->Unit(benchmark::kMillisecond);

// The baseline of the cold frame: every text shaped and every picture made anew, on the same
// canvas.
void BM_BareCairoPangoWindowCold(benchmark::State& state) {
    drawBareWindow(state, true);
}
BENCHMARK(BM_BareCairoPangoWindowCold)->Unit(benchmark::kMillisecond);

// The floor: one white fill of the canvas, nothing drawn on it.
void BM_BareCairoFill(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_BareCairoFill)->Unit(benchmark::kMillisecond);

}  // namespace
