#pragma once

#include <functional>
#include <memory>

class TNModelItem;

namespace sys {
class NavigationController;
class ViewController;
}  // namespace sys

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
};
