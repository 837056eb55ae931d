/*
 * Searches people by the text in the field and opens the profile of the one tapped. The return key
 * asks for type 0, the first page, and each request takes its title from the field as it is built.
 */
#include "account/UserSearchVC.h"

#include "account/UserInfo.h"
#include "homes/UserProfileVC.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "ui/GlobalConfig.h"
#include "ui/TNListModel.h"

SYS_REGISTER_CLASS(UserSearchVC, TNBaseSearchVC);

void UserSearchVC::viewDidLoad() {
    TNBaseSearchVC::viewDidLoad();
    initializeView();
}

void UserSearchVC::initializeView() {
    setSupportPullUp(true);
    setSupportPullDown(true);
    bindTableCellWithNibName("PersonListCell", "PeoplesListModel");
}

void UserSearchVC::textFieldDidChanged() {
    delButton()->setHidden(textField()->text().empty());
}

bool UserSearchVC::textFieldShouldReturn(sys::TextField& field) {
    requestData(0);
    field.endEditing(true);
    return true;
}

std::optional<HttpRequestTask> UserSearchVC::makeRequestTaskWithType(std::int64_t type) {
    // An empty field is sent as an empty title and does not stop the search.
    return cursorPageTask(
        type, kPath, {{"title", GlobalConfig::convertToString(sys::Value(textField()->text()))}});
}

void UserSearchVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                         const sys::IndexPath&) {
    const auto person = std::dynamic_pointer_cast<UserInfo>(item);
    const auto navigation = navigationController();
    // A row that is not a UserInfo, or a page outside a navigation controller, makes the tap do
    // nothing.
    if (!person || !navigation) return;
    navigation->pushViewController(
        UserProfileVC::pageOfUser(person->userID(), person->gender() == 0), true);
}
