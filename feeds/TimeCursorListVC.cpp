/*
 * Requests the pages of a feed, taking the "time" cursor that the list model kept from the last
 * parsed page.
 */
#include "feeds/TimeCursorListVC.h"

#include "account/UserCenter.h"
#include "feeds/TimeCursorListModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/TableView.h"
#include "ui/WhileAlive.h"

void TimeCursorListVC::requestData() {
    TNBaseTableViewController::requestData(0);
    tableView()->setContentOffset({0, 0});
}

std::optional<HttpRequestTask> TimeCursorListVC::makeRequestTaskWithType(std::int64_t type) {
    const auto model = std::dynamic_pointer_cast<TimeCursorListModel>(tableViewModel());
    // Only type 1, the next page, sends the cursor; type 0 starts over with an empty one, as does
    // a model of another kind.
    const std::string time = type == 1 && model ? model->time() : std::string();
    return cursorPageTask(type, path_,
                          {{"token", UserCenter::currentUserAccessToken()}, {"time", time}});
}

void TimeCursorListVC::requestFirstPageAndReloadOn(const char* notification) {
    TNBaseTableViewController::requestData(0);
    // The handler goes through a weak reference, so the registration does not keep the screen
    // alive.
    sys::NotificationCenter::defaultCenter().addObserver(
        static_cast<const sys::ViewController*>(this), notification,
        whileAlive<TimeCursorListVC>(
            weak_from_this(),
            [](TimeCursorListVC& self, const sys::Notification&) { self.requestData(); }));
}
