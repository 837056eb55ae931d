#include "chat/SmsTextRightCell.h"

#include "chat/MessageModel.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/CopyableLabel.h"

TN_REGISTER_TABLE_CELL(SmsTextRightCell, SmsListRightCell);

void SmsTextRightCell::afterInit() {
    SmsListRightCell::afterInit();
    contentLabel_ = sys::View::make<sys::CopyableLabel>(sys::Rect{20, contentTop(), timeLabel_->frame().maxX() - 20, 0});
    contentLabel_->setFont(sys::Font::system(14));
    contentLabel_->setTextColor(sys::Color::black());
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setLineBreakMode(sys::LineBreakMode::WordWrap);
    contentView()->addSubview(contentLabel_);
}

void SmsTextRightCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    SmsListRightCell::onReloadData(item);
    if (const auto model = std::dynamic_pointer_cast<MessageModel>(item)) {
        layoutText(*contentLabel_, *model, true);
    }
}

std::optional<double> SmsTextRightCell::cellHeight(const std::shared_ptr<TNModelItem>& item,
                                                  std::int64_t /*cellWidth*/) {
    return prototypeHeight<SmsTextRightCell>(item);
}
