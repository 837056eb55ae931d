#include "chat/QYStatusBarNotification.h"

#include "account/UserInfo.h"
#include "chat/MessageExt.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/TestReset.h"

QYStatusBarNotification& QYStatusBarNotification::shareInstance() {
    static sys::NoDestructor<QYStatusBarNotification> banner;
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { banner->resetForTesting(); }), true);
    return *banner;
}

QYStatusBarNotification::QYStatusBarNotification() : userInfo_(std::make_shared<UserInfo>()) {}

void QYStatusBarNotification::showStatusBarNotiWithNewMessage(const sys::IMMessagePtr& message) {
    if (!message) return;
    const std::string chatID = message->conversationChatter();
    if (chatID != chatID_) {
        chatID_ = chatID;
        count_ = 0;
        const sys::Value sender = MessageExt::trustedExt(*message)[MessageExt::kSender];
        userInfo_ = std::make_shared<UserInfo>();
        userInfo_->setUserID(MessageExt::stringForKey(sender, MessageExt::kUid));
        userInfo_->setNickName(MessageExt::stringForKey(sender, MessageExt::kNickname));
        userInfo_->setAvatarUrl(MessageExt::stringForKey(sender, MessageExt::kAvatar));
    }
    ++count_;
    shown_ = true;
}

void QYStatusBarNotification::RemoveAllStatusBarNoti() {
    chatID_.clear();
    count_ = 0;
    userInfo_ = std::make_shared<UserInfo>();
    shown_ = false;
}

void QYStatusBarNotification::onClickStatusView() {
    // The chat the tap opens takes the block over and clears the banner while the block runs:
    // both are held here until it returns.
    const ClickBlock block = clickBlock_;
    const std::shared_ptr<UserInfo> sender = userInfo_;
    if (block) block(*sender);
}

void QYStatusBarNotification::resetForTesting() {
    RemoveAllStatusBarNoti();
    clickBlock_ = nullptr;
}
