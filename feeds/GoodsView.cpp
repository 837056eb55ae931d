/*
 * Draws one grid cell as a goods picture under a faint black veil, shakes it while the grid is
 * edited, and reports taps to a weakly held delegate.
 */
#include "feeds/GoodsView.h"

#include <limits>

#include "goods/catalogue/GoodsItem.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/ImageView.h"

GoodsView::GoodsView(sys::Rect frame) : sys::View(frame) {
    setBackgroundColor(sys::Color::rgb255(243, 243, 243));
    setClipsToBounds(true);
    imageview_ = std::make_shared<sys::ImageView>(bounds());
    imageview_->setContentMode(sys::ContentMode::ScaleAspectFill);
    imageview_->setClipsToBounds(true);
    addSubview(imageview_);
    auto veil = std::make_shared<sys::View>(bounds());
    veil->setBackgroundColor(sys::Color::black());
    veil->setAlpha(0.05);
    // The veil lies on top, so without this it would be the view that touches land on.
    veil->setUserInteractionEnabled(false);
    addSubview(veil);
}

void GoodsView::setIndex(std::int64_t index) {
    index_ = index;
    // Slot 4 gets tag 1004; the offset keeps slot 0 from having tag 0.
    setTag(kTagBase + index);
}

// The cell is filled here, on the main run loop, so a reused grid never keeps an earlier
// post's picture.
void GoodsView::setGoods(std::shared_ptr<GoodsItem> goods) {
    goods_ = std::move(goods);
    // The earlier load is cancelled before the picture is cleared, or it could finish late and
    // draw the old goods over the new ones.
    sys::cancelCurrentImageLoad(*imageview_);
    imageview_->setImage(nullptr);
    if (goods_) sys::setImageWithURL(imageview_, goods_->img());
}

void GoodsView::starEditing() {
    auto shake = sys::BasicAnimation::withKeyPath("transform");
    // Both ends start from the current transform, so the cell rocks about 4.6 degrees to either
    // side of the angle it already has.
    shake->setFromValue(
        sys::AnimationValue(transform().concat(sys::AffineTransform::rotation(-0.08))));
    shake->setToValue(
        sys::AnimationValue(transform().concat(sys::AffineTransform::rotation(0.08))));
    shake->setDuration(0.13);
    shake->setAutoreverses(true);
    shake->setRepeatCount(std::numeric_limits<float>::max());
    shake->setRemovedOnCompletion(false);
    addAnimation(shake, kShakeKey);
}

void GoodsView::endEditing() {
    // This drops every animation on the cell, not just the one under kShakeKey.
    removeAllAnimations();
}

void GoodsView::touchesEnded(const std::vector<sys::Touch>& touches) {
    sys::View::touchesEnded(touches);
    if (const auto delegate = delegate_.lock()) delegate->goodsViewSelected(*this);
}
