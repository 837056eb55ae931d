/*
 * Shows a table of fan groups below which a button leads to the rules page. Loading the view sets
 * up the cell binding, pull-down and footer, then requests page 0 through the task built by
 * makeRequestTaskWithType(). Tapping a row hands its model to a new MsgGroupVC; that screen and
 * the rules page are both pushed on the app's root navigator.
 */
#include "chat/MessageGroupListVC.h"

#include "account/UserCenter.h"
#include "chat/GroupModel.h"
#include "chat/MsgGroupVC.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TableView.h"
#include "shell/AppDelegate.h"
#include "shell/QYWebVC.h"

SYS_REGISTER_CLASS(MessageGroupListVC, TNBaseTableViewController);

void MessageGroupListVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    initializeView();
    initializeData();
}

void MessageGroupListVC::initializeView() {
    bindTableCellWithNibName("MsgGroupCell", "GroupListModel");
    setSupportPullDown(true);
    auto footer = sys::Object::make<sys::Button>(sys::ButtonType::Custom);
    footer->setFrame({0, 0, view()->frame().width(), 44});
    footer->setTitle(kRulesTitle, sys::ControlState::Normal);
    footer->setTitle(kRulesTitle, sys::ControlState::Highlighted);
    footer->titleLabel()->setFont(sys::Font::system(14));
    footer->setTitleColor(sys::Color::rgb255(255, 100, 165), sys::ControlState::Normal);
    // The footer belongs to this screen's own table and keeps the action, so a strong capture
    // would hold the screen in a cycle and it would never be freed.
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    footer->addAction(sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (auto self = std::static_pointer_cast<MessageGroupListVC>(weakSelf.lock())) {
            self->groupRuleClick();
        }
    });
    tableView()->setTableFooterView(footer);
}

void MessageGroupListVC::initializeData() {
    requestData(0);
}

std::optional<HttpRequestTask> MessageGroupListVC::makeRequestTaskWithType(std::int64_t type) {
    return pageTask("/api/msg/group_list", type, {{"token", UserCenter::currentUserAccessToken()}});
}

std::string MessageGroupListVC::rulesPageUrl() {
    // The path below begins with a slash, so a host configured with one or more trailing slashes
    // still gives a single one. The empty check must stay first, since back() on an empty string
    // is undefined.
    std::string host = sys::Config::shared().apiHost();
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + "/show/msg/rules?token=" + UserCenter::currentUserAccessToken();
}

void MessageGroupListVC::groupRuleClick() {
    AppDelegate::pushOnRootNavigator(sys::ViewController::make<QYWebVC>(rulesPageUrl()));
}

void MessageGroupListVC::TNBaseTableViewControllerItemSelected(
    const std::shared_ptr<TNModelItem>& item, const sys::IndexPath&) {
    // A row whose item is of another type, or null, opens nothing.
    auto group = std::dynamic_pointer_cast<GroupModel>(item);
    if (!group) return;
    auto screen = sys::ViewController::make<MsgGroupVC>();
    // The model is set before the push, so the new screen has its group by the time it is shown.
    screen->setModel(std::move(group));
    AppDelegate::pushOnRootNavigator(screen);
}
