/*
 * Sets up the avatar side of a received message's row and opens the sender's profile on a tap.
 * afterInit runs once to attach the tap and place the time label; onReloadData then fills both for
 * each model.
 */
#include "chat/SmsListLeftCell.h"

#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "ui/QYCircleImageView.h"

void SmsListLeftCell::afterInit() {
    SmsListCell::afterInit();
    // The cell owns the avatar, which holds the recognizer and its closure. A strong pointer here
    // would close that ring and keep the cell alive.
    const std::weak_ptr<SmsListLeftCell> weakSelf = sys::sharedFrom(this);
    avatar_->addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer&) {
            if (auto self = weakSelf.lock()) self->onTapAvatar();
        }));
    timeLabel_->setFrame({avatar_->frame().maxX() + 10, 10, 0, kTimeLabelHeight});
}

// An item of another type leaves the row as it was.
void SmsListLeftCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    if (const auto model = std::dynamic_pointer_cast<MessageModel>(item)) {
        showAvatarAndTime(*model);
    }
}

void SmsListLeftCell::onTapAvatar() {
    // Without an item or message the extension is an empty value, and the uid is still looked up
    // in it.
    const auto item = message();
    const sys::Value ext =
        item && item->message ? MessageExt::trustedExt(*item->message) : sys::Value();
    showProfileVCWithUid(MessageExt::stringForKey(ext[MessageExt::kSender], MessageExt::kUid));
}
