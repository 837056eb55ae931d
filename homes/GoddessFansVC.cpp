/*
 * Lists a user's fans page by page, with the cells, paging and loading left to the base table
 * page. The first page is asked for on load, and again whenever the notification about an added
 * goddess arrives. Search and profile opening go through the helpers shared by the people lists.
 */
#include "homes/GoddessFansVC.h"

#include "account/UserCenter.h"
#include "homes/MensGoddessVC.h"
#include "homes/PeopleListActions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ClassRegistry.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(GoddessFansVC, TNBaseTableViewController);

void GoddessFansVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    initializeView();
    initializeData();
}

void GoddessFansVC::initializeView() {
    // An empty name gives "我的粉丝"; otherwise the name takes the place of "我".
    setTitle((goddessName_.empty() ? std::string("我") : goddessName_) + "的粉丝");
    // The search button appears just on the signed-in user's own list.
    if (uid_ == UserCenter::currentUserID()) {
        const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
        PeopleListActions::addSearchButton(*this, [weakSelf] {
            if (const auto self = std::static_pointer_cast<GoddessFansVC>(weakSelf.lock()))
                self->onClickedSearch();
        });
    }
    setSupportPullUp(true);
    setSupportPullDown(true);
    bindTableCellWithNibName("PersonListCell", "PeoplesListModel");
}

void GoddessFansVC::initializeData() {
    requestData(0);
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    // The observer's key is the address of the ViewController base, so a removal has to pass that
    // same pointer. The weak pointer makes a notification that comes after the page has gone do
    // nothing.
    sys::NotificationCenter::defaultCenter().addObserver(
        static_cast<const sys::ViewController*>(this), NOTI_ADDGODDESS,
        [weakSelf](const sys::Notification&) {
            if (const auto self = std::static_pointer_cast<GoddessFansVC>(weakSelf.lock()))
                self->refreshView();
        });
}

void GoddessFansVC::refreshView() {
    requestData(0);
}

std::optional<HttpRequestTask> GoddessFansVC::makeRequestTaskWithType(std::int64_t type) {
    // The uid names the owner of the list, while the token belongs to whoever is signed in; the
    // two may be different people.
    return cursorPageTask(type, kPath,
                          {{"uid", GlobalConfig::convertToString(sys::Value(uid_))},
                           {"token", UserCenter::currentUserAccessToken()}});
}

void GoddessFansVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                          const sys::IndexPath&) {
    PeopleListActions::openProfile(item, navigationController());
}

void GoddessFansVC::onClickedSearch() {
    PeopleListActions::openUserSearch(navigationController());
}

void GoddessFansVC::createSearchBar() {
    // The helper gets a weak pointer, so the search bar doesn't keep the page alive.
    PeopleListActions::createSearchBar(*tableView(),
                                       std::weak_ptr<GoddessFansVC>(sys::sharedFrom(this)));
}
