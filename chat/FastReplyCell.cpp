/*
 * Lays out a reply row in code and measures how tall that row has to be. Both the shown text and
 * the measured text come from the item's name(), and the measuring reads the label's current
 * width, so afterInit has to create the label before either can run.
 */
#include "chat/FastReplyCell.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "ui/CommonModelItem.h"
#include "ui/GlobalConfig.h"

TN_REGISTER_TABLE_CELL(FastReplyCell, TNTableViewCell);

FastReplyCell::FastReplyCell(sys::TableViewCellStyle style, std::string reuseIdentifier)
    : TNTableViewCell(style, std::move(reuseIdentifier)) {}

void FastReplyCell::afterInit() {
    TNTableViewCell::afterInit();
    setSelectionStyle(sys::TableViewCellSelectionStyle::None);
    setBackgroundColor(sys::Color::clear());
    const sys::Rect bounds = this->bounds();
    constexpr unsigned kFlexible = sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight;

    // The 10 points left free under the box are the gap between rows. With the flexible masks the
    // margins stay fixed: a 75 point row has a 65 point box and a 45 point label.
    infoView_ = sys::Object::make<sys::View>(sys::Rect{0, 0, bounds.width(), bounds.height() - 10});
    infoView_->setAutoresizingMask(kFlexible);
    infoView_->setBackgroundColor(sys::Color::rgb255(232, 232, 232));
    infoView_->layer().cornerRadius = 5;
    infoView_->setClipsToBounds(true);
    contentView()->addSubview(infoView_);

    const sys::Rect box = infoView_->bounds();
    titleLabel_ =
        sys::Object::make<sys::Label>(sys::Rect{10, 10, box.width() - 20, box.height() - 20});
    titleLabel_->setAutoresizingMask(kFlexible);
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setFont(sys::Font::system(12));
    titleLabel_->setTextColor(sys::Color::rgb255(51, 51, 51));
    infoView_->addSubview(titleLabel_);
}

void FastReplyCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto reply = std::dynamic_pointer_cast<CommonModelItem>(item);
    // A null item or one of another type clears the label, so a reused row keeps no earlier text.
    titleLabel_->setText(reply ? reply->name() : "");
}

double FastReplyCell::cellHeightOfModel(const std::shared_ptr<TNModelItem>& item) const {
    const auto reply = std::dynamic_pointer_cast<CommonModelItem>(item);
    const std::string text = reply ? reply->name() : "";
    // Of the 45, 30 are the fixed margins (10 below the box, 20 around the label) and 15 are
    // slack.
    return GlobalConfig::getAdjustHeightOfContent(text, titleLabel_->frame().width(), 12).height +
           45;
}

std::optional<double> FastReplyCell::cellHeight(const std::shared_ptr<TNModelItem>& item,
                                                std::int64_t) {
    // No frame is set on the prototype, so the measuring width follows from the bounds it was
    // created with.
    static const auto prototype = sys::Object::make<FastReplyCell>();
    return prototype->cellHeightOfModel(item);
}
