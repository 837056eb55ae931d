/*
 * Asks the service whether a chat may start, acts on its answer, and brings a chat on screen or
 * sends a follow. A check puts up a progress HUD, then a successful reply goes through decide(),
 * which refuses, reports a used-up quota, offers a choice or runs the caller's block, while a
 * failed request ends in an alert. The check never opens a chat itself: that is left to the
 * caller's block, which may call chatWithUser().
 */
#include "chat/ChatPermission.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/SmsListVC.h"
#include "homes/UserProfileVC.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"
#include "ui/LoadingHud_Add.h"

namespace {

sys::ViewPtr keyWindowView() {
    return sys::Application::shared().keyWindow();
}

void hideHUDs() {
    if (const auto window = keyWindowView()) sys::ProgressHUD::hideAllHUDsForView(window, true);
}

// Opens the signed-in user's own profile page.
void openOwnProfile() {
    const std::int64_t gender = UserCenter::currentUserGender();
    // A gender other than 0 or 1 opens no page; for 1 the flag passed on is false.
    if (gender != 0 && gender != 1) return;
    AppDelegate::pushOnRootNavigator(
        UserProfileVC::pageOfUser(UserCenter::currentUserID(), gender == 0));
}

void showChoice(const std::string& message, const std::string& confirm,
                std::function<void()> action) {
    // The title is empty, so the text stands in the message, and 取消 comes first with an empty
    // action.
    std::make_shared<sys::AlertView>("", message, sys::AlertButton{"取消", {}},
                                     std::vector<sys::AlertButton>{{confirm, std::move(action)}})
        ->show();
}

// The order of the tests matters: a status other than "1" refuses before the quota is looked at,
// and a used-up quota ends here before its message could be offered with 发起.
void decide(const sys::Value& reply, const ChatPermissionType& type,
            const std::function<void()>& successBlock) {
    hideHUDs();
    const TNDataWrapper data =
        TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
    const std::string msg = data.getStringForKey("msg");
    const std::string status = data.getStringForKey("user_status");
    const std::string calls = data.getStringForKey("call_nums");
    if (status != "1") {
        showChoice(msg, "前往", openOwnProfile);
        return;
    }
    const bool quotaApplies = type == "1" || type == "2";
    // An empty count means no quota refusal, so it is tested before the number is read. A man
    // asking with type "2" and "0" calls gets the one-button alert; with "2" calls he goes on to
    // the message below.
    if (quotaApplies && UserCenter::currentUserGender() == 1 && !calls.empty() &&
        sys::TextNumbers::integerValue(calls) <= 0) {
        GlobalConfig::alert(msg);
        return;
    }
    if (!msg.empty()) {
        showChoice(msg, "发起", successBlock);
    } else if (successBlock) {
        successBlock();
    }
}

}  // namespace

void ChatPermission::requestChatpermissionWithUser(const UserInfo& user,
                                                   const ChatPermissionType& permissionType,
                                                   std::function<void()> successBlock) {
    if (!UserCenter::hasLogin()) return;
    // Both handlers take this HUD down before they show anything.
    LoadingHud::showMessag("", keyWindowView());
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kCheckPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()},
                                {"uid", user.userID()},
                                {"type", permissionType}}),
        nullptr,
        [permissionType, successBlock](const std::shared_ptr<RequestOperation>&,
                                       const sys::Value& reply) {
            // The type and the block are captured by value, as the reply comes after this call has
            // returned.
            decide(reply, permissionType, successBlock);
        },
        [](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            hideHUDs();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

std::shared_ptr<SmsListVC> ChatPermission::chatWithUser(const UserInfo& user) {
    const auto navigator = AppDelegate::currentRootNavigator();
    if (navigator) {
        // The loop walks its own copy of the stack, so the pop cannot change the list under it.
        for (const auto& screen : std::vector(navigator->viewControllers())) {
            auto chat = std::dynamic_pointer_cast<SmsListVC>(screen);
            if (chat && chat->userInfo()->userID() == user.userID()) {
                navigator->popToViewController(chat, true);
                return chat;
            }
        }
    }
    auto chat =
        sys::ViewController::make<SmsListVC>(user.userID(), user.nickName(), user.avatarUrl());
    if (navigator) navigator->pushViewController(chat, true);
    return chat;
}

void ChatPermission::requestForFollow(const UserInfo& user) {
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kFollowPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary(
            {{"token", UserCenter::currentUserAccessToken()}, {"uid", user.userID()}}),
        nullptr, nullptr, nullptr);
}
