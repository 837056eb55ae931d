#include "chat/SmsListVC.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatSendHelper.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "chat/MessageModelManager.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/uikit/ClassRegistry.h"
#include "ui/UIColor_Extends.h"

SYS_REGISTER_CLASS(SmsListVC, TNBaseViewController);

SmsListVC::SmsListVC(std::string uid, std::string nickName, std::string avatar)
    : userInfo_(std::make_shared<UserInfo>()) {
    userInfo_->setUserID(std::move(uid));
    userInfo_->setNickName(std::move(nickName));
    userInfo_->setAvatarUrl(std::move(avatar));
}

void SmsListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(userInfo_->nickName());
    if (const auto background = colorWithHexString(kBackgroundHex)) {
        view()->setBackgroundColor(*background);
    }
    conversation_ = sys::IMClient::shared().conversationForChatter(
        LianxuPushManger::chatIDForUserID(userInfo_->userID()));
    refreshUserInfo();
}

void SmsListVC::refreshUserInfo() {
    targetInfo_ = sys::Dictionary{{MessageExt::kUid, userInfo_->userID()},
                                  {MessageExt::kNickname, userInfo_->nickName()},
                                  {MessageExt::kAvatar, userInfo_->avatarUrl()}};
    const auto current = UserCenter::sharedInstance().currentUserInfo();
    senderInfo_ = current ? current->extForMsg() : sys::Dictionary{};
    extInfoReady_ = true;
}

sys::Value SmsListVC::extInfo() {
    if (!extInfoReady_) refreshUserInfo();
    return sys::Value::dictionary(
        {{MessageExt::kSender, senderInfo_}, {MessageExt::kTarget, targetInfo_}});
}

sys::IMMessagePtr SmsListVC::sendMessage(const std::string& text) {
    auto message = ChatSendHelper::sendTextMessageWithString(
        text, LianxuPushManger::chatIDForUserID(userInfo_->userID()), false, false, extInfo());
    addChatToMessage(message);
    return message;
}

sys::IMMessagePtr SmsListVC::sendRecordData(const sys::Data& data, const std::string& timespan) {
    const std::int64_t seconds = sys::TextNumbers::integerValue(timespan);
    auto message = ChatSendHelper::sendVoice(
        sys::IMMessageBody::voiceDataBody(data, "record", seconds),
        LianxuPushManger::chatIDForUserID(userInfo_->userID()), false, false, extInfo());
    addChatToMessage(message);
    return message;
}

void SmsListVC::addChatToMessage(const sys::IMMessagePtr& message) {
    if (message) messages_.push_back(MessageModelManager::modelWithMessage(message));
}
