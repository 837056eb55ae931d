/*
 * Lists the people tied to one goods, with paging in both directions, and opens a person's profile
 * on a tap. The title, pull directions and cell binding are set before the first page is
 * requested, and the page requests carry the goods' gid.
 */
#include "goods/catalogue/GoodsFavUserListVC.h"

#include "account/PeopleModelItem.h"
#include "homes/UserProfileVC.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(GoodsFavUserListVC, TNBaseTableViewController);

void GoodsFavUserListVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    initializeView();
    initializeData();
}

void GoodsFavUserListVC::initializeView() {
    setTitle(kTitle);
    setSupportPullUp(true);
    setSupportPullDown(true);
    bindTableCellWithNibName("PersonListCell", "PeoplesListModel");
}

void GoodsFavUserListVC::initializeData() {
    requestData(0);
}

std::optional<HttpRequestTask> GoodsFavUserListVC::makeRequestTaskWithType(std::int64_t type) {
    return cursorPageTask(type, kPath, {{"gid", GlobalConfig::convertToString(sys::Value(gid_))}});
}

void GoodsFavUserListVC::TNBaseTableViewControllerItemSelected(
    const std::shared_ptr<TNModelItem>& item, const sys::IndexPath&) {
    const auto person = std::dynamic_pointer_cast<UserInfo>(item);
    const auto navigator = navigationController();
    // A row that isn't a user, or a screen outside a navigator, ignores the tap.
    if (!person || !navigator) return;
    navigator->pushViewController(
        UserProfileVC::pageOfUser(person->userID(), person->gender() != 1), true);
}
