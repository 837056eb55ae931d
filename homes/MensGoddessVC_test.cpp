/*
 * Checks the title and search button of the goddess list, the screens its row and button lead to,
 * and the search bar that exists only on request. The tests push or load the screen directly and
 * script no list reply, because none of them needs rows from the service. The last one runs the
 * same check on the fans list, which offers the same bar.
 */
#include "homes/MensGoddessVC.h"

#include <gtest/gtest.h>

#include "account/PeopleModelItem.h"
#include "account/UserSearchVC.h"
#include "homes/GoddessFansVC.h"
#include "homes/GoddessProfileVC.h"
#include "homes/PeopleListActions.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"
#include "summon/SummonTest.h"

namespace {

using MensGoddessVCTest = SummonTest;

TEST_F(MensGoddessVCTest, OwnListsHaveTheSearchButtonOthersTheirOwnersName) {
    struct Case {
        std::string uid;
        std::string name;
        std::string title;
        bool search;
    };
    // The first case has a name but the viewer's own id, so the id decides; the third has another
    // user's id but no name, which is enough for the viewer's own title.
    for (const Case& c :
         {Case{kManID, "林默", "我的女神", true}, Case{"1002", "周野", "周野的女神", false},
          Case{"1002", "", "我的女神", true}}) {
        auto list = sys::ViewController::make<MensGoddessVC>();
        list->setUid(c.uid);
        list->setName(c.name);
        navigator->pushViewController(list, false);
        // The title is set while the view loads, so it can be read right after the push without
        // waiting for a reply.
        EXPECT_EQ(list->title(), c.title);
        EXPECT_EQ(list->navigationItem()->rightBarButtonItem() != nullptr, c.search);
        // Back to the root, so that each case pushes its list from the same starting point.
        navigator->popToRootViewControllerAnimated(false);
    }
}

TEST_F(MensGoddessVCTest, ARowOpensTheGoddessAndSearchOpensTheUserSearch) {
    auto list = sys::ViewController::make<MensGoddessVC>();
    navigator->pushViewController(list, false);
    auto person = std::make_shared<PeopleModelItem>();
    person->setUserID("2003");
    // Gender 0 is what makes the row lead to GoddessProfileVC.
    person->setGender(0);
    list->TNBaseTableViewControllerItemSelected(person, sys::IndexPath::forRow(0, 0));
    // The clock is moved on by one transition so that the push has finished before the top screen
    // is read.
    clock().advance(sys::ViewController::kTransitionDuration);
    const auto profile =
        std::dynamic_pointer_cast<GoddessProfileVC>(navigator->topViewController());
    ASSERT_TRUE(profile) << "a goddess's row opens her page";
    EXPECT_EQ(profile->uid(), "2003");

    // The list must be on top again before its search button is used, or the next push would start
    // from the profile.
    navigator->popToViewController(list, false);
    list->navigationItem()->rightBarButtonItem()->sendAction();
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_TRUE(std::dynamic_pointer_cast<UserSearchVC>(navigator->topViewController()));
}

TEST_F(MensGoddessVCTest, TheSearchBarOverEitherPeopleListIsBuiltOnlyWhenAsked) {
    auto goddesses = sys::ViewController::make<MensGoddessVC>();
    auto fans = sys::ViewController::make<GoddessFansVC>();
    const auto check = [](TNBaseTableViewController& list,
                          const std::shared_ptr<sys::TextFieldDelegate>& screen,
                          const std::function<void()>& create) {
        // Asking for the view loads it, and the table exists only from then on.
        list.view();
        EXPECT_EQ(list.tableView()->tableHeaderView(), nullptr) << "the list shows none";
        create();
        const auto bar =
            std::dynamic_pointer_cast<PeopleSearchBar>(list.tableView()->tableHeaderView());
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->frame(), (sys::Rect{0, 0, 320, PeopleSearchBar::kHeight}));
        EXPECT_EQ(bar->textField()->placeholder(), "请输入对方昵称");
        // The bar's field must report to the very screen that built it, so the objects themselves
        // are compared.
        EXPECT_EQ(bar->textField()->delegate(), screen);
    };
    check(*goddesses, goddesses, [&] { goddesses->createSearchBar(); });
    check(*fans, fans, [&] { fans->createSearchBar(); });
}

}  // namespace
