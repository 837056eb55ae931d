// A paged table list screen of 1,000 rows (avatar and two lines of text): reloading it, and
// scrolling through every row frame by frame (layout and cell reuse, then the whole screen
// drawn at scale 2), per frame; beside a bare cairo and pango program drawing the same list
// frame by frame. Only the drawn frame has a baseline: reloading and laying out have none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BareScreen.h"
#include "platform/foundation/Paths.h"
#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"
#include "ui/BaseNavigationController.h"
#include "ui/CommonModelItem.h"
#include "ui/QYCircleImageView.h"
#include "ui/TNBaseTableViewController.h"
#include "ui/TNListModel.h"
#include "ui/TNTableViewCell.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 1000;
constexpr double kRowHeight = 60;
// Points the list moves per frame: 600 points a second at 60 frames a second.
constexpr double kFrameStep = 10;

class BenchRowCell : public TNTableViewCell {
public:
    BenchRowCell(sys::TableViewCellStyle style = sys::TableViewCellStyle::Default,
                 std::string reuseIdentifier = {})
        : TNTableViewCell(style, std::move(reuseIdentifier)) {
        avatar_ = sys::View::make<QYCircleImageView>(sys::Rect{10, 10, 40, 40});
        avatar_->setBorderWidth(1);
        avatar_->setBorderColor(sys::Color::whiteColor());
        contentView()->addSubview(avatar_);
        name_ = std::make_shared<sys::Label>(sys::Rect{60, 10, 250, 20});
        name_->setFont(sys::Font::boldSystem(15));
        contentView()->addSubview(name_);
        line_ = std::make_shared<sys::Label>(sys::Rect{60, 32, 250, 18});
        line_->setFont(sys::Font::system(13));
        line_->setTextColor(sys::Color::rgb255(120, 120, 120));
        contentView()->addSubview(line_);
    }
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
        return kRowHeight;
    }
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override {
        const auto row = std::static_pointer_cast<CommonModelItem>(item);
        name_->setText(row->name());
        line_->setText(row->content());
        avatar_->setImage(avatarPicture());
    }

private:
    static sys::ImagePtr avatarPicture() {
        static const sys::ImagePtr picture =
            sys::Image::withPixels(sys::PixelBuffer(80, 80, sys::Color::rgb255(255, 100, 158)), 2);
        return picture;
    }

    std::shared_ptr<QYCircleImageView> avatar_;
    std::shared_ptr<sys::Label> name_;
    std::shared_ptr<sys::Label> line_;
};

}  // namespace

TN_REGISTER_TABLE_CELL(BenchRowCell, TNTableViewCell);

namespace {

class BenchListVC : public TNBaseTableViewController {
public:
    void viewDidLoad() override {
        TNBaseTableViewController::viewDidLoad();
        bindTableCell("BenchRowCell", "CommonListModel");
        for (int i = 0; i < kRows; ++i) {
            auto item = std::make_shared<CommonModelItem>();
            item->setName("女神 " + std::to_string(i));
            item->setContent("刚刚推荐了一件连衣裙，点开看看合不合身");
            tableViewModel()->modelItemArray().push_back(std::move(item));
        }
    }
};

// A sandbox and a key window showing the list screen.
class ListOnScreen {
public:
    ListOnScreen()
        : root_(fs::temp_directory_path() / ("drapolix-bench-list-" + std::to_string(::getpid()))) {
        fs::create_directories(root_);
        testing::resetProcessState();
        sys::Paths::setRootForTesting(root_);
        screen_ = sys::ViewController::make<BenchListVC>();
        window_ = std::make_shared<sys::Window>();
        window_->setRootViewController(std::make_shared<BaseNavigationController>(screen_));
        window_->makeKeyAndVisible();
        table().reloadData();
        table().layoutIfNeeded();
    }
    ~ListOnScreen() {
        window_.reset();
        screen_.reset();
        testing::resetProcessState();
        sys::Paths::setRootForTesting({});
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    sys::TableView& table() { return *screen_->tableView(); }

private:
    fs::path root_;
    std::shared_ptr<BenchListVC> screen_;
    std::shared_ptr<sys::Window> window_;
};

void BM_TableList1000_Reload(benchmark::State& state) {
    ListOnScreen list;
    for (auto _ : state) {
        list.table().reloadData();
        list.table().layoutIfNeeded();
        benchmark::DoNotOptimize(list.table().visibleCells());
    }
}
BENCHMARK(BM_TableList1000_Reload)->Unit(benchmark::kMicrosecond);

// Moves the list by one frame's step, down to the last row and then back up.
class FrameScroller {
public:
    explicit FrameScroller(sys::TableView& table)
        : table_(table), end_(table.maximumContentOffset().y) {}
    void next() {
        if (y_ + step_ > end_ || y_ + step_ < 0) step_ = -step_;
        y_ += step_;
        table_.setContentOffset({0, y_});
    }

private:
    sys::TableView& table_;
    double end_;
    double y_ = 0;
    double step_ = kFrameStep;
};

// One frame: the list moves and lays out, reusing the cells that left the screen for the rows
// that came in.
void BM_TableList1000_ScrollFrameLayout(benchmark::State& state) {
    ListOnScreen list;
    FrameScroller scroller(list.table());
    for (auto _ : state) {
        scroller.next();
        benchmark::DoNotOptimize(list.table().indexPathsForVisibleRows());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_TableList1000_ScrollFrameLayout)->Unit(benchmark::kMicrosecond);

// The same frame, then the whole screen recorded and drawn at scale 2, as the desktop window
// shows it.
void BM_TableList1000_ScrollFrameDrawn(benchmark::State& state) {
    ListOnScreen list;
    FrameScroller scroller(list.table());
    sys::Renderer renderer;
    sys::BitmapContext canvas({320, 568}, 2);
    for (auto _ : state) {
        scroller.next();
        renderer.play(renderer.recordScreen(), canvas);
        benchmark::DoNotOptimize(canvas.nativePixels().data);
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_TableList1000_ScrollFrameDrawn)->Unit(benchmark::kMicrosecond);

// The same frames drawn directly: the list moves by the same step, and the rows it shows are
// drawn with their round avatar in a white ring, the bold name and the grey line, under the
// navigation bar with the status bar's clock.
void BM_BareCairoPangoListFrame(benchmark::State& state) {
    constexpr double kBar = 64;
    constexpr double kHeight = 568;
    const double end = kRows * kRowHeight - (kHeight - kBar);
    barescreen::Canvas canvas(320, kHeight);
    cairo_surface_t* avatar = barescreen::picture(255, 100, 158, false);
    std::vector<std::string> names;
    for (int i = 0; i < kRows; ++i) names.push_back("女神 " + std::to_string(i));
    const std::string line = "刚刚推荐了一件连衣裙，点开看看合不合身";
    double y = 0;
    double step = kFrameStep;
    for (auto _ : state) {
        if (y + step > end || y + step < 0) step = -step;
        y += step;
        canvas.clear(1, 1, 1);
        cairo_t* cr = canvas.cr();
        cairo_save(cr);
        cairo_rectangle(cr, 0, kBar, 320, kHeight - kBar);
        cairo_clip(cr);
        const int first = static_cast<int>(y / kRowHeight);
        const int last = std::min(kRows - 1, static_cast<int>((y + kHeight - kBar) / kRowHeight));
        for (int row = first; row <= last; ++row) {
            const double top = kBar + row * kRowHeight - y;
            canvas.circlePicture(avatar, 10, top + 10, 40, 1);
            canvas.text(names[static_cast<std::size_t>(row)], 15, true, 60, top + 10, 0);
            canvas.text(line, 13, false, 60, top + 32, 0.47);
        }
        cairo_restore(cr);
        canvas.fill(0, 0, 320, kBar, barescreen::kBarGrey, barescreen::kBarGrey,
                    barescreen::kBarGrey);
        canvas.text("17:03", 12, true, 145, 3, 0);
        canvas.fill(0, kBar - 0.5, 320, 0.5, barescreen::kHairlineGrey, barescreen::kHairlineGrey,
                    barescreen::kHairlineGrey);
        benchmark::DoNotOptimize(canvas.finish());
    }
    cairo_surface_destroy(avatar);
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_BareCairoPangoListFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
