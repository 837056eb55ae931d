#include "chat/SmsImageLeftCell.h"

#include "chat/MessageModel.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/TapGestureRecognizer.h"

TN_REGISTER_TABLE_CELL(SmsImageLeftCell, SmsListLeftCell);

void SmsImageLeftCell::afterInit() {
    SmsListLeftCell::afterInit();
    imageView_ = sys::View::make<sys::ImageView>(sys::Rect{timeLabel_->frame().minX(), contentTop(), 0, 0});
    imageView_->setContentMode(sys::ContentMode::ScaleAspectFit);
    imageView_->setUserInteractionEnabled(true);
    const std::weak_ptr<SmsImageLeftCell> weakSelf = sys::sharedFrom(this);
    imageView_->addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer&) {
            if (auto self = weakSelf.lock()) self->onClickImage();
        }));
    contentView()->addSubview(imageView_);
}

void SmsImageLeftCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    SmsListLeftCell::onReloadData(item);
    if (const auto model = std::dynamic_pointer_cast<MessageModel>(item)) {
        layoutPicture(*imageView_, *model, false);
    }
}

void SmsImageLeftCell::onClickImage() { openPicture(*imageView_); }

std::optional<double> SmsImageLeftCell::cellHeight(const std::shared_ptr<TNModelItem>& item,
                                                   std::int64_t /*cellWidth*/) {
    return prototypeHeight<SmsImageLeftCell>(item);
}
