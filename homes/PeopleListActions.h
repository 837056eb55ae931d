#pragma once

#include <functional>
#include <memory>

#include "platform/uikit/View.h"

class TNModelItem;

namespace sys {
class NavigationController;
class TableView;
class TextField;
class TextFieldDelegate;
class ViewController;
}  // namespace sys

// A search bar over a people list: a grey strip as wide as the screen and 36 high holding a
// rounded field for the nickname sought.
class PeopleSearchBar : public sys::View {
public:
    static constexpr double kHeight = 36;
    static constexpr const char* kNicknamePrompt = "请输入对方昵称";

    explicit PeopleSearchBar(std::weak_ptr<sys::TextFieldDelegate> delegate);

    const std::shared_ptr<sys::TextField>& textField() const { return textField_; }

private:
    std::shared_ptr<sys::TextField> textField_;
};

// What the people lists share: their search button and where a row leads.
class PeopleListActions {
public:
    // The right bar button "icon_search_50"; `action` runs while the screen exists.
    static void addSearchButton(sys::ViewController& screen, std::function<void()> action);
    // The person's profile page by the person's own gender: 0 the goddess's page, any other
    // the man's.
    static void openProfile(const std::shared_ptr<TNModelItem>& item,
                            const std::shared_ptr<sys::NavigationController>& navigation);
    static void openUserSearch(const std::shared_ptr<sys::NavigationController>& navigation);
    // Puts a search bar, its field told to `delegate`, over the table as its header.
    static void createSearchBar(sys::TableView& table,
                                std::weak_ptr<sys::TextFieldDelegate> delegate);
};
