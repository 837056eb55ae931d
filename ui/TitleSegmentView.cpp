/*
 * Builds a row of labels and a bar from the titles given at construction, then moves the bar
 * whenever a selection is accepted. The constructor runs the setup, which ends by selecting the
 * first title; no block can be set by then, so that first selection is told to nobody. Later
 * selections, from code or from a touch, pass through selectIndex, which checks the index against
 * the labels rather than the titles.
 */
#include "ui/TitleSegmentView.h"

#include "platform/uikit/Animation.h"
#include "platform/uikit/Label.h"

namespace {

// Each title keeps this distance from the centre line.
constexpr double kTitleGap = 18;
constexpr double kIndicatorHeight = 3;
constexpr double kIndicatorOverhang = 4;
constexpr double kSelectSeconds = 0.2;

}  // namespace

TitleSegmentView::TitleSegmentView(std::vector<std::string> titleArray)
    : sys::View(sys::Rect{0, 0, 100, 44}), titleArray_(std::move(titleArray)) {
    setupView();
}

void TitleSegmentView::setupView() {
    const double w = bounds().width();
    const double h = bounds().height();
    const sys::Point centre{w / 2, h / 2};

    auto line = std::make_shared<sys::View>(sys::Rect{0, 0, 0.5, h - 25});
    line->setBackgroundColor(sys::Color::black());
    line->setCenter(centre);
    addSubview(line);

    for (std::size_t i = 0; i < titleArray_.size(); ++i) {
        auto label = std::make_shared<sys::Label>();
        label->setFont(sys::Font::system(14));
        label->setText(titleArray_[i]);
        label->sizeToFit();
        const double half = label->frame().width() / 2;
        // Half the label's width is added because the centre is being placed: in a 100-point row a
        // first title 20 wide gets centre 50 - 18 - 10 = 22, so its right edge ends at 32.
        const double x = i == 0 ? centre.x - kTitleGap - half : centre.x + kTitleGap + half;
        label->setCenter({x, centre.y});
        addSubview(label);
        labelArray_.push_back(std::move(label));
    }
    if (!labelArray_.empty()) {
        indicator_ = std::make_shared<sys::View>();
        indicator_->setBackgroundColor(sys::Color::rgb255(255, 100, 158));
        addSubview(indicator_);
    }
    selectIndex(0, false);
}

void TitleSegmentView::selectIndex(std::int64_t index, bool animation) {
    // The cast turns a negative index into a huge number, so one comparison rejects both ends.
    // Without labels even 0 is rejected, which keeps the null indicator from being used below.
    if (static_cast<std::uint64_t>(index) >= labelArray_.size()) return;
    const sys::Rect title = labelArray_[static_cast<std::size_t>(index)]->frame();
    const double h = bounds().height();
    sys::Animation::animate(animation ? kSelectSeconds : 0, [&] {
        // A title at x 12, 20 wide, in a row 44 high gives a bar at x 8, y 41, 28 wide and 3 high.
        indicator_->setFrame({title.x() - kIndicatorOverhang, h - kIndicatorHeight,
                              title.width() + 2 * kIndicatorOverhang, kIndicatorHeight});
    });
    if (block_) block_(index);
}

void TitleSegmentView::touchesEnded(const std::vector<sys::Touch>& touches) {
    if (touches.empty()) return;
    const double x = touches.back().locationInView(this).x;
    // The exact middle counts as right. With a single title, index 1 is turned down by selectIndex
    // and the bar stays put.
    selectIndex(x < bounds().width() / 2 ? 0 : 1, true);
}
