#include "chat/SmsListVC.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatNotifications.h"
#include "chat/ChatSendHelper.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "chat/MessageModelManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/uikit/ClassRegistry.h"
#include "ui/GlobalConfig.h"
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
    initializeMensRequireView();
}

void SmsListVC::initializeMensRequireView() {
    if (!mensRequireView_) {
        const double width = view()->frame().width();
        mensRequireView_ = sys::View::make<MensRequireDisplayView>(
            sys::Rect{0, -kRequireViewHeight, width, kRequireViewHeight});
        mensRequireView_->setUid(UserCenter::currentUserGender() != 0 ? UserCenter::currentUserID()
                                                                      : userInfo_->userID());
        mensRequireView_->setDireciton(QYAnimationView::kDown);
        mensRequireView_->setDelegate(std::dynamic_pointer_cast<SmsListVC>(shared_from_this()));
        mensRequireView_->setAutoresizingMask(sys::AutoresizingFlexibleBottomMargin);
        view()->addSubview(mensRequireView_);
    }
    mensRequireView_->refreshView();
    mensRequireView_->viewShow(true, true);
}

void SmsListVC::mensRequireViewSelectedItem(const std::string& code) {
    if (UserCenter::currentUserGender() != 0) return;
    sys::NotificationCenter::defaultCenter().post(NOTI_TOOLS_SENDTOOLS, nullptr,
                                                  sys::Value::dictionary({{"tool", code}}));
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

sys::IMMessagePtr SmsListVC::sendGoodsFavMessage(const sys::Dictionary& goods) {
    const sys::Value ext = extInfo();
    const sys::Value goodsIds = goods.get("goods");
    ext.asDictionary()->set(MessageExt::kFinish, std::string(kGoodsFavFinish));
    ext.asDictionary()->set(MessageExt::kGoods, goodsIds);
    auto message = ChatSendHelper::sendTextMessageWithString(
        GlobalConfig::convertToString(goods.get("message")),
        LianxuPushManger::chatIDForUserID(userInfo_->userID()), false, false, ext);
    addChatToMessage(message);
    return message;
}

void SmsListVC::addChatToMessage(const sys::IMMessagePtr& message) {
    if (message) messages_.push_back(MessageModelManager::modelWithMessage(message));
}
