/*
 * Builds one switch row and passes the user's flips on to a delegate. The constructor places the
 * switch and the bottom line from the given frame, while setTitle triggers the layout that depends
 * on the caption's width. A flip travels from the switch through switchValueChanged to the
 * delegate, if that still exists.
 */
#include "goods/catalogue/GoodsFilterSelectorCell.h"

#include <algorithm>

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Switch.h"

GoodsFilterSelectorCell::GoodsFilterSelectorCell(sys::Rect frame) : sys::CollectionViewCell(frame) {
    const double width = frame.width();
    const double height = frame.height();
    setBackgroundColor(sys::Color::rgb255(235, 235, 235));
    container_ = std::make_shared<sys::View>(sys::Rect{10, 0, width - 10, height});
    container_->setBackgroundColor(sys::Color::clear());
    titleLabel_ = std::make_shared<sys::Label>();
    titleLabel_->setFont(sys::Font::system(12));
    container_->addSubview(titleLabel_);
    addSubview(container_);

    switchButton_ = std::make_shared<sys::Switch>();
    switchButton_->sizeToFit();
    const sys::Size size = switchButton_->frame().size;
    // Keeps the switch 10 points from the right edge: at width 320 with a switch 50 wide, the
    // centre is 285 and the switch spans 260 to 310.
    switchButton_->setCenter({width - 10 - size.width / 2, height / 2});
    addSubview(switchButton_);
    detailLabel_ = std::make_shared<sys::Label>();
    detailLabel_->setFont(sys::Font::system(10));
    detailLabel_->setTextColor(sys::Color::rgb255(197, 197, 197));
    addSubview(detailLabel_);

    auto rule = std::make_shared<sys::View>(sys::Rect{0, height - 0.5, width, 0.5});
    rule->setBackgroundColor(sys::Color::rgb255(197, 197, 197));
    addSubview(rule);
}

// The switch is hooked up here because weak_from_this yields nothing inside the constructor. The
// weak capture keeps the cell from owning itself through its own switch.
void GoodsFilterSelectorCell::afterInit() {
    sys::CollectionViewCell::afterInit();
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    switchButton_->addAction(sys::ControlEvent::ValueChanged, [weakSelf](sys::Control&) {
        if (const auto self = std::static_pointer_cast<GoodsFilterSelectorCell>(weakSelf.lock())) {
            self->switchValueChanged();
        }
    });
}

void GoodsFilterSelectorCell::setTitle(const std::string& title) {
    titleLabel_->setText(title);
    refreshView();
}

void GoodsFilterSelectorCell::setDetailContent(const std::string& detail) {
    detailLabel_->setText(detail);
}

void GoodsFilterSelectorCell::refreshView() {
    const double height = bounds().height();
    titleLabel_->sizeToFit();
    titleLabel_->setCenter({titleLabel_->frame().width() / 2, height / 2});
    // In the cell's coordinates: from the end of the caption to the switch.
    const double left = container_->frame().x() + titleLabel_->frame().maxX();
    // With a caption 90 wide and the switch at 260, left is 100 and the detail gets 160. A caption
    // reaching past the switch would make the width negative, hence the floor of 0.
    detailLabel_->setFrame({left, 0, std::max(0.0, switchButton_->frame().x() - left), height});
}

void GoodsFilterSelectorCell::switchValueChanged() {
    if (const auto delegate = delegate_.lock()) {
        delegate->GoodsFilterSelectorCellSwitchValueChanged(*this);
    }
}
