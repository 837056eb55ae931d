#include "feeds/CustomerServiceChat.h"

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/UserInfo.h"
#include "chat/SmsListVC.h"
#include "platform/foundation/RunLoop.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"

void CustomerServiceChat::apply(const std::shared_ptr<sys::ViewController>& screen,
                                std::string message) {
    // An answer after the screen went, or for a session that has ended, opens no chat: the
    // text would go out under whoever is signed in then.
    const ReplyScope<sys::ViewController> scope(screen);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kUserInfoPath, HttpRequestEngine::kGet, 0, sys::Value(sys::Dictionary{{"uid", kUserID}}),
        screen,
        scope.whileOwned([message](sys::ViewController&, const std::shared_ptr<RequestOperation>&,
                                   const sys::Value& reply) {
            const sys::Value& data = reply["data"];
            if (!GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(data)) return;
            UserInfo service;
            service.parseData(TNDataWrapper::dataWrapperWithObject(data));
            open(service.userID(), service.nickName(), service.avatarUrl(), message);
        }),
        scope.whileOwned([message](sys::ViewController&, const std::shared_ptr<RequestOperation>&,
                                   const sys::Error&) { open(kUserID, kNickName, "", message); }));
}

void CustomerServiceChat::open(const std::string& uid, const std::string& nickName,
                               const std::string& avatar, std::string message) {
    auto chat = sys::ViewController::make<SmsListVC>(uid, nickName, avatar);
    AppDelegate::pushOnRootNavigator(chat);
    // The application goes out even when she closed the chat within the second, but never once
    // her session has ended (the text would go out under the next person's account).
    postAfterInSession(kMessageDelay,
                       [chat, message = std::move(message)] { chat->sendMessage(message); });
}
