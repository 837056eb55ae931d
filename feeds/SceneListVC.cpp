#include "feeds/SceneListVC.h"

#include "account/UserCenter.h"
#include "feeds/FeedsNotifications.h"
#include "feeds/SceneListModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/TableView.h"
#include "ui/WhileAlive.h"

SYS_REGISTER_CLASS(SceneListVC, TNBaseTableViewController);

void SceneListVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    initializeView();
    initializeData();
}

void SceneListVC::initializeView() {
    setTitle(kTitle);
    setSupportPullUp(true);
    setSupportPullDown(true);
    bindTableCellWithNibName("SceneListCell", "SceneListModel");
}

void SceneListVC::initializeData() {
    TNBaseTableViewController::requestData(0);
    sys::NotificationCenter::defaultCenter().addObserver(
        static_cast<const sys::ViewController*>(this), NOTI_SCENECHANGED,
        whileAlive<SceneListVC>(weak_from_this(), [](SceneListVC& self, const sys::Notification&) {
            self.requestData();
        }));
}

void SceneListVC::requestData() {
    TNBaseTableViewController::requestData(0);
    tableView()->setContentOffset({0, 0});
}

std::optional<HttpRequestTask> SceneListVC::makeRequestTaskWithType(std::int64_t type) {
    const auto model = std::dynamic_pointer_cast<SceneListModel>(tableViewModel());
    const std::string time = type == 1 && model ? model->time() : std::string();
    return cursorPageTask(type, kPath,
                          {{"token", UserCenter::currentUserAccessToken()}, {"time", time}});
}
