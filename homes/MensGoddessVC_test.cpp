#include "homes/MensGoddessVC.h"

#include <gtest/gtest.h>

#include "account/PeopleModelItem.h"
#include "account/UserSearchVC.h"
#include "homes/GoddessProfileVC.h"
#include "platform/uikit/NavigationItem.h"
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
    for (const Case& c :
         {Case{kManID, "林默", "我的女神", true}, Case{"1002", "周野", "周野的女神", false},
          Case{"1002", "", "我的女神", true}}) {
        auto list = sys::ViewController::make<MensGoddessVC>();
        list->setUid(c.uid);
        list->setName(c.name);
        navigator->pushViewController(list, false);
        EXPECT_EQ(list->title(), c.title);
        EXPECT_EQ(list->navigationItem()->rightBarButtonItem() != nullptr, c.search);
        navigator->popToRootViewControllerAnimated(false);
    }
}

TEST_F(MensGoddessVCTest, ARowOpensTheGoddessAndSearchOpensTheUserSearch) {
    auto list = sys::ViewController::make<MensGoddessVC>();
    navigator->pushViewController(list, false);
    auto person = std::make_shared<PeopleModelItem>();
    person->setUserID("2003");
    person->setGender(0);
    list->TNBaseTableViewControllerItemSelected(person, sys::IndexPath::forRow(0, 0));
    clock().advance(sys::ViewController::kTransitionDuration);
    const auto profile =
        std::dynamic_pointer_cast<GoddessProfileVC>(navigator->topViewController());
    ASSERT_TRUE(profile) << "a goddess's row opens her page";
    EXPECT_EQ(profile->uid(), "2003");

    navigator->popToViewController(list, false);
    list->navigationItem()->rightBarButtonItem()->sendAction();
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_TRUE(std::dynamic_pointer_cast<UserSearchVC>(navigator->topViewController()));
}

}  // namespace
