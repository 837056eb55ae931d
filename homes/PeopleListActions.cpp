/*
 * Gives the people lists their search button, search bar and the way from a row to a profile. The
 * functions are static and keep no state, so each caller hands in its screen, table or navigation
 * controller. The pushes do nothing when the target or the navigation controller is missing.
 */
#include "homes/PeopleListActions.h"

#include "account/UserInfo.h"
#include "homes/UserProfileVC.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "ui/GlobalConfig.h"

void PeopleListActions::addSearchButton(sys::ViewController& screen, std::function<void()> action) {
    // The screen owns its navigation item and so this button; a strong capture would make a cycle
    // and keep the screen alive.
    const std::weak_ptr<sys::ViewController> weakScreen = screen.weak_from_this();
    screen.navigationItem()->setRightBarButtonItem(std::make_shared<sys::BarButtonItem>(
        sys::Image::named("icon_search_50"), sys::BarButtonItemStyle::Plain,
        [weakScreen, action = std::move(action)](sys::BarButtonItem&) {
            if (weakScreen.lock()) action();
        }));
}

void PeopleListActions::openProfile(const std::shared_ptr<TNModelItem>& item,
                                    const std::shared_ptr<sys::NavigationController>& navigation) {
    // An item that is null or not a UserInfo gives null here, and nothing is pushed.
    const auto person = std::dynamic_pointer_cast<UserInfo>(item);
    if (!person || !navigation) return;
    navigation->pushViewController(
        UserProfileVC::pageOfUser(person->userID(), person->gender() == 0), true);
}

void PeopleListActions::openUserSearch(
    const std::shared_ptr<sys::NavigationController>& navigation) {
    // The search screen is made by its class name, so the cast may yield null and is checked
    // before the push.
    auto search = std::dynamic_pointer_cast<sys::ViewController>(
        GlobalConfig::viewController("UserSearchVC"));
    if (search && navigation) navigation->pushViewController(std::move(search), true);
}

PeopleSearchBar::PeopleSearchBar(std::weak_ptr<sys::TextFieldDelegate> delegate)
    : sys::View(sys::Rect{0, 0, sys::Screen::main().bounds().width(), kHeight}) {
    setBackgroundColor(sys::Color::rgb255(229, 229, 234));
    // Leaves 8 at each side and 4 above and below: on a screen 320 wide the field is 304 by 28.
    textField_ = sys::View::make<sys::TextField>(
        sys::Rect{8, 4, sys::Screen::main().bounds().width() - 16, kHeight - 8});
    textField_->setBackgroundColor(sys::Color::whiteColor());
    textField_->layer().cornerRadius = 5;
    textField_->setFont(sys::Font::system(14));
    textField_->setPlaceholder(kNicknamePrompt);
    textField_->setReturnKeyType(sys::ReturnKeyType::Search);
    auto magnifier = sys::View::make<sys::ImageView>(sys::Image::named("icon_search_black"));
    // As high as the field, 28, and 30 wide; the centred mode keeps the icon at its own size.
    magnifier->setFrame({0, 0, kHeight - 6, kHeight - 8});
    magnifier->setContentMode(sys::ContentMode::Center);
    textField_->setLeftView(magnifier);
    textField_->setLeftViewMode(sys::TextFieldViewMode::Always);
    textField_->setDelegate(std::move(delegate));
    addSubview(textField_);
}

void PeopleListActions::createSearchBar(sys::TableView& table,
                                        std::weak_ptr<sys::TextFieldDelegate> delegate) {
    // The delegate travels as a weak pointer, so the caller must keep it alive.
    table.setTableHeaderView(sys::View::make<PeopleSearchBar>(std::move(delegate)));
}
