#include "chat/MsgGroupVC.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/GroupModel.h"
#include "chat/SmsListVC.h"
#include "platform/uikit/ClassRegistry.h"
#include "shell/AppDelegate.h"

SYS_REGISTER_CLASS(MsgGroupVC, TNBaseTableViewController);

void MsgGroupVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    initializeView();
    initializeData();
}

void MsgGroupVC::initializeView() {
    if (model_) setTitle(model_->title);
    setSupportPullDown(true);
    setSupportPullUp(true);
    bindTableCellWithNibName("PersonListCell", "PeoplesListModel");
}

void MsgGroupVC::initializeData() {
    requestData(0);
}

std::optional<HttpRequestTask> MsgGroupVC::makeRequestTaskWithType(std::int64_t type) {
    return pageTask("/api/msg/group_peoples", type,
                    {{"token", UserCenter::currentUserAccessToken()},
                     {"type", model_ ? model_->type_id : std::string()}});
}

void MsgGroupVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                       const sys::IndexPath&) {
    const auto user = std::dynamic_pointer_cast<UserInfo>(item);
    if (!user || user->userID().empty()) return;
    AppDelegate::pushOnRootNavigator(
        sys::ViewController::make<SmsListVC>(user->userID(), user->nickName(), user->avatarUrl()));
}
