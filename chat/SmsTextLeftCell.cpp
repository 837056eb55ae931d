#include "chat/SmsTextLeftCell.h"

#include "chat/MessageModel.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/CopyableLabel.h"

TN_REGISTER_TABLE_CELL(SmsTextLeftCell, SmsListLeftCell);

void SmsTextLeftCell::afterInit() {
    SmsListLeftCell::afterInit();
    contentLabel_ = sys::View::make<sys::CopyableLabel>(sys::Rect{timeLabel_->frame().minX(), contentTop(), frame().size.width - timeLabel_->frame().minX() - 20, 0});
    contentLabel_->setFont(sys::Font::system(14));
    contentLabel_->setTextColor(sys::Color::black());
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setLineBreakMode(sys::LineBreakMode::WordWrap);
    contentView()->addSubview(contentLabel_);
}

void SmsTextLeftCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    SmsListLeftCell::onReloadData(item);
    if (const auto model = std::dynamic_pointer_cast<MessageModel>(item)) {
        layoutText(*contentLabel_, *model, false);
    }
}

std::optional<double> SmsTextLeftCell::cellHeight(const std::shared_ptr<TNModelItem>& item,
                                                  std::int64_t /*cellWidth*/) {
    return prototypeHeight<SmsTextLeftCell>(item);
}
