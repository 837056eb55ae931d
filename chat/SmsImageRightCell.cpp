#include "chat/SmsImageRightCell.h"

#include "chat/MessageModel.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/TapGestureRecognizer.h"

TN_REGISTER_TABLE_CELL(SmsImageRightCell, SmsListRightCell);

void SmsImageRightCell::afterInit() {
    SmsListRightCell::afterInit();
    imageView_ = sys::View::make<sys::ImageView>(sys::Rect{0, contentTop(), 0, 0});
    imageView_->setContentMode(sys::ContentMode::ScaleAspectFit);
    imageView_->setUserInteractionEnabled(true);
    const std::weak_ptr<SmsImageRightCell> weakSelf = sys::sharedFrom(this);
    imageView_->addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer&) {
            if (auto self = weakSelf.lock()) self->onClickImage();
        }));
    contentView()->addSubview(imageView_);
}

void SmsImageRightCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    SmsListRightCell::onReloadData(item);
    if (const auto model = std::dynamic_pointer_cast<MessageModel>(item)) {
        layoutPicture(*imageView_, *model, true);
    }
}

void SmsImageRightCell::onClickImage() { openPicture(*imageView_); }

std::optional<double> SmsImageRightCell::cellHeight(const std::shared_ptr<TNModelItem>& item,
                                                   std::int64_t /*cellWidth*/) {
    return prototypeHeight<SmsImageRightCell>(item);
}
