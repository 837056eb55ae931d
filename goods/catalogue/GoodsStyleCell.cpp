/*
 * Shows one style as a rounded chip that turns green when chosen. Construction builds the label
 * once; a reload sets the name and then the colours, and the colours can also be refreshed alone
 * when only the choice has changed.
 */
#include "goods/catalogue/GoodsStyleCell.h"

#include "goods/catalogue/StyleModelItem.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

namespace {

const sys::Color kChipGround = sys::Color::rgb255(247, 247, 247);
const sys::Color kChosenGreen = sys::Color::rgb255(38, 186, 18);

}  // namespace

GoodsStyleCell::GoodsStyleCell(sys::Rect frame) : GoodsFilterItemCell(frame) {
    label_ = createContentLabel();
    contentView()->addSubview(label_);
}

std::shared_ptr<sys::Label> GoodsStyleCell::createContentLabel() const {
    auto label = std::make_shared<sys::Label>(bounds());
    label->setBackgroundColor(kChipGround);
    label->layer().borderWidth = 0.5;
    label->layer().borderColor = *sys::Color::named("gray");
    // Half the height gives round ends, for example 12 for a chip 24 high. Clipping makes the
    // background follow the curve.
    label->layer().cornerRadius = bounds().height() / 2;
    label->setClipsToBounds(true);
    label->setFont(sys::Font::system(10));
    label->setTextAlignment(sys::TextAlignment::Center);
    label->setTextColor(*sys::Color::named("gray"));
    return label;
}

void GoodsStyleCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    if (const auto style = std::dynamic_pointer_cast<StyleModelItem>(item)) {
        label_->setText(style->name());
    }
    refreshSelectedStatusWithItem(item);
}

void GoodsStyleCell::refreshSelectedStatusWithItem(const std::shared_ptr<TNModelItem>& item) {
    const auto style = std::dynamic_pointer_cast<SelModelItem>(item);
    // An item that cannot be selected, or no item, counts as not chosen. Both states set ground,
    // border and text colour, so a reused cell keeps nothing from its last item.
    const bool marked = style && style->isSel();
    label_->setBackgroundColor(marked ? kChosenGreen : kChipGround);
    label_->layer().borderWidth = marked ? 0 : 0.5;
    label_->setTextColor(marked ? sys::Color::whiteColor() : *sys::Color::named("gray"));
}
