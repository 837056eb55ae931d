/*
 * Asks the service about a chosen goddess and lets the answer decide what follows: the chat at
 * once, the chat after a confirming alert, or an alert that leads to the man's own profile. Both
 * chat paths meet in chatWithUser, which hands the chat to sendGoodsLater for the delayed goods
 * message. One ReplyScope, taken before the request, guards the answer and the alert buttons
 * alike. The goods ids must be set before a row is chosen or the search is opened.
 */
#include "summon/GoddessAdviceListVC.h"

#include <algorithm>

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatPermission.h"
#include "chat/SmsListVC.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Window.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "summon/GoddessAdviceSearchVC.h"
#include "summon/RootNavigation.h"
#include "ui/GlobalConfig.h"
#include "ui/QYAvatarView.h"

SYS_REGISTER_CLASS(GoddessAdviceListVC, MensGoddessVC);

namespace {}  // namespace

void GoddessAdviceListVC::viewDidLoad() {
    MensGoddessVC::viewDidLoad();
    navigationItem()->setRightBarButtonItems({});
}

void GoddessAdviceListVC::onClickedSearch() {
    auto search = sys::ViewController::make<GoddessAdviceSearchVC>();
    search->setGids(gids_);
    if (const auto navigation = navigationController())
        navigation->pushViewController(search, true);
}

void GoddessAdviceListVC::TNBaseTableViewControllerItemSelected(
    const std::shared_ptr<TNModelItem>& item, const sys::IndexPath&) {
    const auto goddess = std::dynamic_pointer_cast<UserInfo>(item);
    // A row that is not a UserInfo ends here, before the HUD goes up, since without a request
    // nothing would take it down.
    if (!goddess) return;
    if (const auto window = appKeyWindow()) {
        sys::ProgressHUD::showHUDAddedTo(window, true);
    }
    const auto params = sys::Value::dictionary(
        {{"token", UserCenter::currentUserAccessToken()},
         {"uid", GlobalConfig::convertToString(sys::Value(goddess->userID()))},
         {"gids", GlobalConfig::convertToString(sys::Value(gids_))}});
    // Answered after he signed out (or another man signed in), the ask opens no chat and sends
    // no goods: they would go out under the next man's account.
    const ReplyScope<GoddessAdviceListVC> scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kAdvicePath, HttpRequestEngine::kGet, 0, params, shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            // Comes before the owner check: the HUD sits on the window, not on this screen, and
            // has to go even when the answer is then ignored.
            hideKeyWindowHUDs();
            const auto self = scope.owner();
            if (!self) return;
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            const std::string message = data.getStringForKey("msg");
            // Only the exact text "1" lets the chat go on; with "0" or "2" the message is shown
            // and 前往 leads to his own profile.
            if (data.getStringForKey("user_status") != "1") {
                std::make_shared<sys::AlertView>(
                    "", message, sys::AlertButton{"取消", {}},
                    std::vector<sys::AlertButton>{{"前往",
                                                   [scope] {
                                                       // The button may be pressed long after the answer,
                                                       // so the scope is asked again instead of keeping
                                                       // `self`.
                                                       if (const auto s = scope.owner())
                                                           s->openOwnProfile();
                                                   }}})
                    ->show();
                return;
            }
            auto user = std::make_shared<UserInfo>();
            // The same `data` record carries the verdict and the goddess's own fields, so the
            // chat's user comes from the answer, not from the chosen row.
            user->parseData(data);
            if (message.empty()) {
                self->chatWithUser(user);
                return;
            }
            std::make_shared<sys::AlertView>(
                "", message, sys::AlertButton{"取消", {}},
                std::vector<sys::AlertButton>{{"发起",
                                               [scope, user] {
                                                   if (const auto s = scope.owner())
                                                       s->chatWithUser(user);
                                               }}})
                ->show();
        },
        [](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            hideKeyWindowHUDs();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        });
}

void GoddessAdviceListVC::chatWithUser(const std::shared_ptr<UserInfo>& user) {
    if (!user) return;
    sendGoodsLater(ChatPermission::chatWithUser(*user), gids_);
}

void GoddessAdviceListVC::sendGoodsLater(const std::shared_ptr<SmsListVC>& chat,
                                         const std::string& gids) {
    // chatWithUser passes on whatever ChatPermission returned, so a null chat ends here and
    // nothing is sent.
    if (!chat) return;
    // Counts commas, not ids: "11,12,13" has two, giving 3; an empty string gives 1 and "11,"
    // gives 2.
    const auto parts = std::count(gids.begin(), gids.end(), ',') + 1;
    sys::Dictionary goods{{"message", "我喜欢这" + std::to_string(parts) + "件,帮我选一下吧"},
                          {"goods", GlobalConfig::convertToString(sys::Value(gids))}};
    // Bound to the session: if he signs out within that second, the goods are not sent. The
    // dictionary is already built, so a later setGids does not change what goes out.
    postAfterInSession(kMessageDelay,
                       [chat, goods = std::move(goods)] { chat->sendGoodsFavMessage(goods); });
}

void GoddessAdviceListVC::openOwnProfile() {
    if (const auto user = UserCenter::sharedInstance().currentUserInfo()) showProfileOfUser(*user);
}
