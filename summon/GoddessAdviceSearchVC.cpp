/*
 * Opens a chat with the found person straight away, on the app's root navigator, and leaves the
 * goods to GoddessAdviceListVC::sendGoodsLater, the same sender the list uses.
 */
#include "summon/GoddessAdviceSearchVC.h"

#include "account/UserInfo.h"
#include "chat/SmsListVC.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "summon/GoddessAdviceListVC.h"
#include "summon/RootNavigation.h"

SYS_REGISTER_CLASS(GoddessAdviceSearchVC, UserSearchVC);

void GoddessAdviceSearchVC::TNBaseTableViewControllerItemSelected(
    const std::shared_ptr<TNModelItem>& item, const sys::IndexPath&) {
    const auto person = std::dynamic_pointer_cast<UserInfo>(item);
    if (!person) return;
    // Made anew for each choice, so an earlier chat with the same person stays as it was and the
    // goods go into this one.
    auto chat = sys::ViewController::make<SmsListVC>(person->userID(), person->nickName(),
                                                     person->avatarUrl());
    if (const auto navigator = appRootNavigator()) {
        navigator->pushViewController(chat, true);
    }
    GoddessAdviceListVC::sendGoodsLater(chat, gids_);
}
