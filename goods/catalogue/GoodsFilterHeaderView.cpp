/*
 * Draws a section header of the goods filter and reports presses on its fold button. The
 * constructor lays out everything from the given frame, and afterInit connects the button once the
 * view is owned by a shared pointer. A press reaches the delegate with the section number the
 * header holds at that moment.
 */
#include "goods/catalogue/GoodsFilterHeaderView.h"

#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace {

constexpr double kGapHeight = 5;

}  // namespace

GoodsFilterHeaderView::GoodsFilterHeaderView(sys::Rect frame) : sys::CollectionReusableView(frame) {
    const double width = frame.width();
    setBackgroundColor(sys::Color::rgb255(230, 230, 230));
    auto rule = std::make_shared<sys::View>(sys::Rect{0, kGapHeight, width, 0.5});
    rule->setBackgroundColor(sys::Color::rgb255(197, 197, 197));
    addSubview(rule);

    // What remains below the gap and the rule: a header 45 high has a strip of 45 - 5 - 0.5 =
    // 39.5, starting at 5.5.
    const double stripHeight = frame.height() - kGapHeight - 0.5;
    auto strip = std::make_shared<sys::View>(sys::Rect{0, kGapHeight + 0.5, width, stripHeight});
    strip->setBackgroundColor(sys::Color::whiteColor());
    titleLabel_ = std::make_shared<sys::Label>(sys::Rect{10, 0, 190, stripHeight});
    titleLabel_->setFont(sys::Font::system(13));
    strip->addSubview(titleLabel_);
    // The button is a square as high as the strip, flush with the right edge, which gives a touch
    // area larger than the arrow.
    foldButton_ =
        std::make_shared<sys::Button>(sys::Rect{width - stripHeight, 0, stripHeight, stripHeight});
    const auto arrow = sys::Image::named("item_arrow_down");
    foldButton_->setImage(arrow);
    // The same picture for the highlighted state keeps the arrow unchanged while pressed.
    foldButton_->setImage(arrow, sys::ControlState::Highlighted);
    strip->addSubview(foldButton_);
    lineIV_ = std::make_shared<sys::ImageView>(sys::Image::named("spaceline_249"));
    lineIV_->setFrame({0, stripHeight - 0.5, width, 0.5});
    strip->addSubview(lineIV_);
    addSubview(strip);
}

void GoodsFilterHeaderView::afterInit() {
    sys::CollectionReusableView::afterInit();
    // No weak reference to the view can be had in the constructor, so the action is added here. It
    // must be weak: the header owns the button, and a strong capture in the button's action would
    // keep the header alive for good.
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    foldButton_->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = std::static_pointer_cast<GoodsFilterHeaderView>(weakSelf.lock())) {
            self->onFoldClick();
        }
    });
}

void GoodsFilterHeaderView::onFoldClick() {
    // A reused header must get its new section before it can be pressed, or it would report the
    // old one; until set, it reports 0.
    if (const auto delegate = delegate_.lock()) delegate->goodesFilterFoldClickOfSection(section_);
}
