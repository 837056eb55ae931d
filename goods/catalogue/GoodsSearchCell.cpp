/*
 * Draws one suggested word as a table row, building the label and rule once and changing only the
 * text on reload.
 */
#include "goods/catalogue/GoodsSearchCell.h"

#include "goods/catalogue/GoodsSearchItem.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

TN_REGISTER_TABLE_CELL(GoodsSearchCell, TNTableViewCell);

GoodsSearchCell::GoodsSearchCell(sys::TableViewCellStyle style, std::string reuseIdentifier)
    : TNTableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(sys::Color::clear());
    // A cell built without a width is laid out as 320 wide, which gives a label of 320 - 40 = 280.
    const double width = frame().width() > 0 ? frame().width() : 320;
    titleLabel_ = std::make_shared<sys::Label>(sys::Rect{20, 0, width - 40, kHeight});
    titleLabel_->setTextColor(*sys::Color::named("gray"));
    titleLabel_->setFont(sys::Font::system(14));
    contentView()->addSubview(titleLabel_);
    auto rule = std::make_shared<sys::View>(sys::Rect{0, kHeight - 0.5, width, 0.5});
    rule->setBackgroundColor(sys::Color::rgb255(204, 204, 204));
    rule->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    contentView()->addSubview(rule);
}

void GoodsSearchCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto word = std::dynamic_pointer_cast<GoodsSearchItem>(item);
    // An item of another kind blanks the label, so a reused cell does not keep its former word.
    titleLabel_->setText(word ? word->name() : std::string());
}
