#include "ui/TitleView.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

TitleView::TitleView(sys::Rect frame, TapBlock block)
    : View(frame),
      block_(std::move(block)),
      capsule_(std::make_shared<sys::View>()),
      titleLabel_(std::make_shared<sys::Label>()),
      arrowIV_(std::make_shared<sys::ImageView>(sys::Image::named("item_arrow_down"))) {
    capsule_->layer().borderColor = sys::Color::black();
    capsule_->layer().borderWidth = 0.5;
    capsule_->layer().cornerRadius = 15;
    capsule_->setClipsToBounds(true);
    titleLabel_->setFont(sys::Font::system(14));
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
    const sys::Size arrow = arrowIV_->image() ? arrowIV_->image()->size() : sys::Size{0, 0};
    const double width = kLayoutMargin + title.width + kArrowGap + arrow.width + kLayoutMargin;
    capsule_->setFrame(
        {bounds.x() + (bounds.width() - width) / 2, bounds.y(), width, bounds.height()});
    titleLabel_->setFrame(
        {kLayoutMargin, (bounds.height() - title.height) / 2, title.width, title.height});
    arrowIV_->setFrame({kLayoutMargin + title.width + kArrowGap,
                        (bounds.height() - arrow.height) / 2, arrow.width, arrow.height});
}

void TitleView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    if (block_) block_(status_);
}
