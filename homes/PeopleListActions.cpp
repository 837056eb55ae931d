#include "homes/PeopleListActions.h"

#include "account/UserInfo.h"
#include "homes/UserProfileVC.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "ui/GlobalConfig.h"

void PeopleListActions::addSearchButton(sys::ViewController& screen, std::function<void()> action) {
    const std::weak_ptr<sys::ViewController> weakScreen = screen.weak_from_this();
    screen.navigationItem()->setRightBarButtonItem(std::make_shared<sys::BarButtonItem>(
        sys::Image::named("icon_search_50"), sys::BarButtonItemStyle::Plain,
        [weakScreen, action = std::move(action)](sys::BarButtonItem&) {
            if (weakScreen.lock()) action();
        }));
}

void PeopleListActions::openProfile(const std::shared_ptr<TNModelItem>& item,
                                    const std::shared_ptr<sys::NavigationController>& navigation) {
    const auto person = std::dynamic_pointer_cast<UserInfo>(item);
    if (!person || !navigation) return;
    navigation->pushViewController(
        UserProfileVC::pageOfUser(person->userID(), person->gender() == 0), true);
}

void PeopleListActions::openUserSearch(
    const std::shared_ptr<sys::NavigationController>& navigation) {
    auto search = std::dynamic_pointer_cast<sys::ViewController>(
        GlobalConfig::viewController("UserSearchVC"));
    if (search && navigation) navigation->pushViewController(std::move(search), true);
}
