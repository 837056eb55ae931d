/*
 * Builds a row of equal segments from the models and keeps one of them drawn as selected. Setting
 * the models clears the bar, builds the items and selects the first; touches and the owner's calls
 * then go through the same selection step. That step redraws the old and new items before it tells
 * the block, so the block already sees the new index. Items and models are matched by position,
 * and the title and icon in an item are found by tag.
 */
#include "ui/QYSegmentView.h"

#include <cmath>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/UIView_Frame.h"

namespace {

sys::ViewPtr darkGreyLine(sys::Rect frame) {
    auto line = std::make_shared<sys::Label>(frame);
    line->setBackgroundColor(sys::Color::named("darkGray"));
    return line;
}

}  // namespace

void QYSegmentView::setSegmentArray(std::vector<std::shared_ptr<QYSegmentModel>> segments) {
    segments_ = std::move(segments);
    while (!subviews().empty()) {
        // Copied so that the view stays alive while its removal changes the list it was read from.
        const sys::ViewPtr last = subviews().back();
        last->removeFromSuperview();
    }
    initializeView();
}

void QYSegmentView::initializeView() {
    items_.clear();
    // Without this reset, selecting 0 at the end of a rebuild would look like a repeat when 0 was
    // selected before, and the new item would stay undrawn.
    selectIndex_ = kNoSelection;
    if (segments_.empty()) return;

    setBackgroundColor(sys::Color::whiteColor());
    const double w = width(*this);
    const double h = height(*this);
    addSubview(darkGreyLine({0, 0, w, 0.5}));
    addSubview(darkGreyLine({0, h - 0.5, w, 0.5}));

    const double itemWidth = w / static_cast<double>(segments_.size());
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const QYSegmentModel& model = *segments_[i];
        auto item = std::make_shared<sys::View>(
            sys::Rect{itemWidth * static_cast<double>(i), 0, itemWidth, h});
        item->setBackgroundColor(sys::Color::clear());

        auto title = std::make_shared<sys::Label>();
        title->setText(model.title);
        title->setFont(sys::Font::system(12));
        title->sizeToFit();
        title->setCenter({itemWidth / 2 - 10, h / 2});
        title->setTag(kTitleTag);
        item->addSubview(title);

        auto icon = std::make_shared<sys::ImageView>(sys::Image::named(model.icon));
        icon->sizeToFit();
        icon->setCenter({itemWidth / 2 + 15, h / 2});
        icon->setTag(kIconTag);
        item->addSubview(icon);

        // The line takes the last half point of an item, x 99.5 in one 100 wide; the last item has
        // none.
        if (i + 1 < segments_.size()) item->addSubview(darkGreyLine({itemWidth - 0.5, 0, 0.5, h}));
        addSubview(item);
        items_.push_back(std::move(item));
    }
    // If a block is already set, a rebuild tells it 0.
    refreshSelectIndex(0);
}

void QYSegmentView::refreshSelectIndex(std::int64_t index) {
    if (index == selectIndex_) return;
    const auto count = static_cast<std::int64_t>(items_.size());
    if (index >= 0 && index < count) {
        // kNoSelection is the largest integer, so on the first selection this test fails and no
        // old item is redrawn.
        if (selectIndex_ < count) refreshViewAtIndex(selectIndex_, false);
        refreshViewAtIndex(index, true);
        selectIndex_ = index;
    }
    if (block_) block_(index);
}

void QYSegmentView::refreshViewAtIndex(std::int64_t index, bool selected) {
    // Both lists are checked because setItemArray can give the items a different length from the
    // models.
    if (index < 0 || index >= static_cast<std::int64_t>(items_.size()) ||
        index >= static_cast<std::int64_t>(segments_.size())) {
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    const sys::ViewPtr& item = items_[i];
    // A replaced item may lack these tags or hold other view types; the cast then gives null and
    // that part is skipped.
    const auto title = std::dynamic_pointer_cast<sys::Label>(item->viewWithTag(kTitleTag));
    const auto icon = std::dynamic_pointer_cast<sys::ImageView>(item->viewWithTag(kIconTag));
    item->setBackgroundColor(selected ? sys::Color::black() : sys::Color::clear());
    if (title) title->setTextColor(selected ? sys::Color::whiteColor() : sys::Color::black());
    if (icon)
        icon->setImage(sys::Image::named(selected ? segments_[i]->icon_h : segments_[i]->icon));
}

void QYSegmentView::touchesEnded(const std::vector<sys::Touch>& touches) {
    if (touches.empty() || segments_.empty()) return;
    const double segmentWidth = std::round(width(*this) / static_cast<double>(segments_.size()));
    // A share below half a point rounds to 0, which must not become a divisor.
    if (!(segmentWidth > 0)) return;
    const double x = touches.front().locationInView(this).x;
    // In a bar 300 wide with three segments, x 150 gives 1.5 and so index 1. The rounded width can
    // put the far right edge past the last index, which is told to the block but selects nothing.
    refreshSelectIndex(static_cast<std::int64_t>(std::trunc(x / segmentWidth)));
}
