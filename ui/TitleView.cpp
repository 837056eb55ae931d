/*
 * Lays out a title and an arrow inside a capsule, with insets picked once, at construction, from
 * the system version. Setting a title only marks the layout as stale; layoutSubviews later
 * measures text and arrow, sizes the capsule around them and centres it. A touch that ends hands
 * the stored status to the block and leaves it unchanged.
 */
#include "ui/TitleView.h"

#include <algorithm>

#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/GlobalConfig.h"

TitleView::Layout TitleView::layoutForSystem() {
    // The version is compared as a number, since as text "10.0" would sort before "9". The highest
    // bound must be tested first, because 9 also passes the test for 8.
    const double version = sys::TextNumbers::doubleValue(GlobalConfig::systemVersion());
    if (version >= 9) return Layout::Anchored;
    if (version >= 8) return Layout::Margins;
    return Layout::NoMargins;
}

TitleView::TitleView(sys::Rect frame, TapBlock block)
    : View(frame),
      block_(std::move(block)),
      layout_(layoutForSystem()),
      capsule_(std::make_shared<sys::View>()),
      titleLabel_(std::make_shared<sys::Label>()),
      arrowIV_(std::make_shared<sys::ImageView>(sys::Image::named("item_arrow_down"))) {
    capsule_->layer().borderColor = sys::Color::black();
    capsule_->layer().borderWidth = 0.5;
    capsule_->layer().cornerRadius = 15;
    capsule_->setClipsToBounds(true);
    titleLabel_->setFont(layout_ == Layout::NoMargins ? sys::Font::italicSystem(14)
                                                      : sys::Font::system(14));
    capsule_->addSubview(titleLabel_);
    capsule_->addSubview(arrowIV_);
    addSubview(capsule_);
}

void TitleView::setTitle(const std::string& title) {
    titleLabel_->setText(title);
    setNeedsLayout();
}

void TitleView::layoutSubviews() {
    const sys::Rect bounds = this->bounds();
    const sys::Size title = titleLabel_->sizeThatFits({0, 0});
    // Without an image the arrow takes no room, but the gap before it is still counted.
    const sys::Size arrow = arrowIV_->image() ? arrowIV_->image()->size() : sys::Size{0, 0};
    double leading = kLayoutMargin;
    double trailing = kLayoutMargin;
    if (layout_ == Layout::Margins) leading += kOldSystemInset;
    if (layout_ == Layout::NoMargins) leading = trailing = kOldSystemInset;
    // For a title 28 wide and an arrow 10 wide this gives 8 + 28 + 5 + 10 + 8 = 59 when anchored,
    // 69 with Margins and 63 with NoMargins.
    double width = leading + title.width + kArrowGap + arrow.width + trailing;
    // Without layout margins the capsule stays inside the view; the title gives way.
    if (layout_ == Layout::NoMargins) width = std::min(width, bounds.width());
    // Gives back the measured title width unless the capsule was capped. Capped at 80 with an
    // arrow of 10, the title gets 80 - 10 - 5 - 10 - 10 = 45; the floor of 0 prevents a negative
    // width in very narrow views.
    const double titleWidth = std::max(0.0, width - leading - kArrowGap - arrow.width - trailing);
    // A capsule wider than the view gets a negative offset and sticks out equally on both sides.
    capsule_->setFrame(
        {bounds.x() + (bounds.width() - width) / 2, bounds.y(), width, bounds.height()});
    // Title and arrow are children of the capsule, so their frames start from its corner and leave
    // out bounds.x().
    titleLabel_->setFrame(
        {leading, (bounds.height() - title.height) / 2, titleWidth, title.height});
    arrowIV_->setFrame({leading + titleWidth + kArrowGap, (bounds.height() - arrow.height) / 2,
                        arrow.width, arrow.height});
}

void TitleView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    if (block_) block_(status_);
}
