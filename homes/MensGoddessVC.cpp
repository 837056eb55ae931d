/*
 * Shows one user's list of goddesses page by page and opens a profile from a row. Loading the view
 * sets up title, paging and row class, then requests the first page and subscribes to the reload
 * notification. The name and id decide title and search button once, in viewDidLoad, so both must
 * be set before the view loads; the id is also read for every page request.
 */
#include "homes/MensGoddessVC.h"

#include "account/UserCenter.h"
#include "homes/PeopleListActions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ClassRegistry.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(MensGoddessVC, TNBaseTableViewController);

void MensGoddessVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    initializeView();
    initializeData();
}

void MensGoddessVC::initializeView() {
    // Both conditions are needed. Id "1002" with the name "周野" gives "周野的女神", while the same id
    // with an empty name is shown as his own list, search button included.
    const bool someoneElses = !name_.empty() && uid_ != UserCenter::currentUserID();
    if (someoneElses) {
        setTitle(name_ + "的女神");
    } else {
        setTitle("我的女神");
        // The button belongs to this screen, so a strong handle in its action would keep the
        // screen alive through its own button.
        const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
        PeopleListActions::addSearchButton(*this, [weakSelf] {
            if (const auto self = std::static_pointer_cast<MensGoddessVC>(weakSelf.lock()))
                self->onClickedSearch();
        });
    }
    setSupportPullUp(true);
    setSupportPullDown(true);
    bindTableCellWithNibName("PersonListCell", "PeoplesListModel");
}

void MensGoddessVC::initializeData() {
    requestData(0);
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    // The class has two bases, and a pointer to it can differ from a pointer to one of them. The
    // cast fixes which address identifies the observer, and a removal has to use the same one.
    sys::NotificationCenter::defaultCenter().addObserver(
        static_cast<const sys::ViewController*>(this), NOTI_ADDGODDESS,
        [weakSelf](const sys::Notification&) {
            if (const auto self = std::static_pointer_cast<MensGoddessVC>(weakSelf.lock()))
                self->refreshView();
        });
}

void MensGoddessVC::refreshView() {
    requestData(0);
}

std::optional<HttpRequestTask> MensGoddessVC::makeRequestTaskWithType(std::int64_t type) {
    return cursorPageTask(type, kPath,
                          {{"uid", GlobalConfig::convertToString(sys::Value(uid_))},
                           {"token", UserCenter::currentUserAccessToken()}});
}

void MensGoddessVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                          const sys::IndexPath&) {
    PeopleListActions::openProfile(item, navigationController());
}

void MensGoddessVC::onClickedSearch() {
    PeopleListActions::openUserSearch(navigationController());
}

void MensGoddessVC::createSearchBar() {
    // The field gets only a weak handle to the screen, which itself holds the table and the bar in
    // it.
    PeopleListActions::createSearchBar(*tableView(),
                                       std::weak_ptr<MensGoddessVC>(sys::sharedFrom(this)));
}
