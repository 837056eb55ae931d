/*
 * Builds a drop-down overlay from a white bar, a category chooser and a dimming view, and keeps
 * the dimming in step with the slide. The bar's button and the chooser's own picks end in the same
 * chooser call, so the delegate hears of a choice in one way. Subviews exist only after afterInit,
 * and the other methods use them unchecked.
 */
#include "goods/catalogue/GoodsDisplayView.h"

#include "goods/catalogue/GoodsCategoryView.h"
#include "goods/catalogue/GoodsCategory_second.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Touch.h"

GoodsDisplayView::GoodsDisplayView(sys::Rect frame) : QYAnimationView(frame) {}

void GoodsDisplayView::afterInit() {
    QYAnimationView::afterInit();
    const double width = bounds().width();
    setBackgroundColor(sys::Color::clear());

    // Must precede the getter below, which hands back the view made here.
    createTranslucentView();
    alphaView_ = translucentView();

    auto bar = std::make_shared<sys::View>(sys::Rect{0, 0, width, kBarHeight});
    bar->setBackgroundColor(sys::Color::whiteColor());
    allButton_ = std::make_shared<sys::Button>(bar->bounds());
    // Both states get the same title and colour, so a press doesn't change the look.
    for (const auto state : {sys::ControlState::Normal, sys::ControlState::Highlighted}) {
        allButton_->setTitle(kAllTitle, state);
        allButton_->setTitleColor(*sys::Color::named("gray"), state);
    }
    allButton_->titleLabel()->setFont(sys::Font::system(14));
    // weak_from_this() is empty inside a constructor, which is why this set-up runs in afterInit,
    // once a shared pointer owns the view. The weak capture avoids a cycle through the button.
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    allButton_->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = std::static_pointer_cast<GoodsDisplayView>(weakSelf.lock())) {
            self->onClickAll();
        }
    });
    bar->addSubview(allButton_);
    auto arrow = std::make_shared<sys::ImageView>(sys::Image::named("arrow_up"));
    arrow->setCenter({width / 2 + 40, kBarHeight / 2});
    bar->addSubview(arrow);
    auto line = std::make_shared<sys::View>(sys::Rect{0, kBarHeight - 0.5, width, 0.5});
    line->setBackgroundColor(sys::Color::rgb255(213, 213, 213));
    bar->addSubview(line);
    addSubview(bar);

    // Sits directly under the bar, from y 35 to 422.
    categoryView_ =
        sys::View::make<GoodsCategoryView>(sys::Rect{0, kBarHeight, width, kChooserHeight});
    addSubview(categoryView_);
}

void GoodsDisplayView::setDelegate(std::weak_ptr<GoodsCategoryViewDelegate> delegate) {
    categoryView_->setDelegate(std::move(delegate));
}

void GoodsDisplayView::onClickAll() {
    auto all = std::make_shared<GoodsCategory_second>();
    all->setName("全部");
    all->setTid("");
    categoryView_->confirmWithItem(all);
}

void GoodsDisplayView::viewWillApper(bool animated) {
    (void)animated;
    // The dimming stays hidden during the slide; viewDidApper shows it once the overlay has
    // arrived.
    setShow(true);
    alphaView_->setHidden(true);
}

void GoodsDisplayView::viewDidApper(bool animated) {
    (void)animated;
    alphaView_->setHidden(false);
}

void GoodsDisplayView::viewWillDisapper(bool animated) {
    (void)animated;
    setShow(false);
    alphaView_->setHidden(true);
}

void GoodsDisplayView::touchesEnded(const std::vector<sys::Touch>& touches) {
    if (touches.empty()) return;
    const sys::Point point = touches.front().locationInView(this);
    // Only the first touch counts, in the overlay's own coordinates. With the chooser ending at
    // 422, a touch at 421 does nothing and one at 422 closes the overlay.
    if (point.y >= categoryView_->frame().maxY()) viewShow(false, true);
}
