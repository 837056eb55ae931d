#include "chat/ChatPermission.h"

#include "account/UserInfo.h"
#include "chat/SmsListVC.h"
#include "platform/uikit/NavigationController.h"
#include "shell/AppDelegate.h"

std::shared_ptr<SmsListVC> ChatPermission::chatWithUser(const UserInfo& user) {
    const auto delegate = AppDelegate::current();
    const auto navigator = delegate ? delegate->rootNavigatorController() : nullptr;
    if (navigator) {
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
