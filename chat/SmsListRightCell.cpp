#include "chat/SmsListRightCell.h"

#include "chat/MessageModel.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "ui/QYCircleImageView.h"

void SmsListRightCell::afterInit() {
    SmsListCell::afterInit();
    avatar_->setFrame({frame().size.width - 60, 10, kAvatarSize, kAvatarSize});
    avatar_->addGestureRecognizer(std::make_shared<sys::TapGestureRecognizer>(
        [](sys::GestureRecognizer&) { showCurProfileVC(); }));
    timeLabel_->setFrame({avatar_->frame().minX() - 10, 10, 0, kTimeLabelHeight});
}

void SmsListRightCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto model = std::dynamic_pointer_cast<MessageModel>(item);
    if (!model) return;
    showAvatarAndTime(*model);
    sys::Rect rect = timeLabel_->frame();
    rect.origin.x = avatar_->frame().minX() - rect.size.width - 10;
    timeLabel_->setFrame(rect);
}
