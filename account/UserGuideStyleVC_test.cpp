/*
 * Drives both role screens through sign-in, list loading, picking and saving against a scripted
 * service. open() brings a screen up with its six tiles loaded, tap() and checkMarks() work on the
 * visible cells, and the tests then compare picks, toasts, requests, analytics events and the
 * screen on top. Onboarding and editing differ only in whether open() is given a block.
 */
#include "account/UserGuideStyleVC.h"

#include <gtest/gtest.h>

#include "account/AccountTestSupport.h"
#include "account/GoddessStyleVC.h"
#include "account/MensStyleVC.h"
#include "account/UserGuideStyleCell.h"
#include "account/UserStyleListModel.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/NavigationItem.h"

namespace {

// Ids differ from row numbers, so mixing the two up shows: row 1 is "3", row 3 is "7" and row 5 is
// "11".
constexpr const char* kStyles = R"({"errCode": 200, "data": [
    {"id": "1", "name": "简约"}, {"id": "3", "name": "运动"}, {"id": "5", "name": "街头"},
    {"id": "7", "name": "复古"}, {"id": "9", "name": "商务"}, {"id": "11", "name": "日系"}]})";

// The service's answer to a save. "kindname" is the same whatever kid is passed, so a test that
// finds it in the current user knows it came from the reply.
std::string savedUser(const char* sex, const char* kid, const char* editSwitch = "0") {
    return std::string(R"({"errCode": 200, "data": {"uid": "3001", "token": "t-3001", "sex": ")") +
           sex + R"(", "kid": ")" + kid + R"(", "kindname": "运动,复古", "isFirst": "0",
           "edit_switch": ")" +
           editSwitch + R"("}})";
}

class StyleChoiceTest : public accounttest::AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        launch();
        service.reply("GET", "/api/home/kind_list", kStyles);
    }

    // Signs in a user who is still in onboarding, with kid as the stored styles, and shows the
    // screen. The block is set before the push because viewDidLoad picks the buttons by it.
    template <class Screen>
    std::shared_ptr<Screen> open(const char* sex, const char* kid,
                                 UserGuideStyleVC::Block block = nullptr) {
        signIn(std::string(R"({"uid": "3001", "token": "t-3001", "isFirst": "1", "sex": ")") + sex +
               R"(", "kid": ")" + kid + R"("})");
        auto screen = sys::Object::make<Screen>();
        screen->setBlock(std::move(block));
        push(screen);
        // EXPECT_TRUE, since gtest's ASSERT macros return without a value and this function
        // returns the screen.
        EXPECT_TRUE(
            waitFor([&] { return screen->collectionViewModel()->modelItemArray().size() == 6; }));
        settle();
        return screen;
    }

    // A finger on the tile, through the window's touch entry.
    static void tap(UserGuideStyleVC& screen, std::int64_t row) {
        const auto cell =
            screen.collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(row, 0));
        // A failed ASSERT leaves only tap(); the calling test carries on.
        ASSERT_TRUE(cell) << "tile " << row << " is not on screen";
        const sys::Point at = cell->convertPoint(cell->bounds().center(), nullptr);
        sys::Application::shared().touchDown(at);
        sys::Application::shared().touchUp(at);
    }

    static std::vector<bool> checkMarks(UserGuideStyleVC& screen) {
        std::vector<bool> marks;
        for (std::int64_t item = 0; item < 6; ++item) {
            const auto cell = std::dynamic_pointer_cast<UserGuideStyleCell>(
                screen.collectionView()->cellForItemAtIndexPath(sys::IndexPath::forItem(item, 0)));
            // A tile that is off screen or has no image counts as unchecked, so a false alone does
            // not prove that the tile was there.
            marks.push_back(cell && cell->selectView()->image() &&
                            cell->selectView()->image()->name() == "PairCheckMark");
        }
        return marks;
    }
};

// Of the stored "3,7,99" the list has "3" and "7", rows 1 and 3. Since 99 takes up no pick, row 5
// still fits as the third and row 0 is the refused fourth.
TEST_F(StyleChoiceTest, StoredStylesShowCheckedAndAtMostThreeArePicked) {
    const auto screen = open<MensStyleVC>("1", "3,7,99");
    EXPECT_EQ(screen->title(), "你喜欢哪个范儿");
    EXPECT_TRUE(screen->navigationItem()->hidesBackButton());
    EXPECT_EQ(checkMarks(*screen), (std::vector<bool>{false, true, false, true, false, false}));
    const auto first = std::dynamic_pointer_cast<StyleModelItem>(
        screen->collectionViewModel()->modelItemArray()[0]);
    EXPECT_EQ(first->serialNum(), 1);

    tap(*screen, 5);
    settle();
    tap(*screen, 0);
    EXPECT_EQ(toasts(), std::vector<std::string>{UserGuideStyleVC::kTooMany});
    EXPECT_EQ(screen->selectedItemsID(), (std::vector<std::string>{"3", "7", "11"}));
    clock().advance(2);
    // Unpicking row 3 ("7") frees a place, so row 0 ("1"), refused before, is now taken: 3, 7, 11
    // becomes 3, 11 and then 1, 3, 11.
    tap(*screen, 3);
    tap(*screen, 0);
    settle();
    EXPECT_EQ(screen->selectedItemsID(), (std::vector<std::string>{"1", "3", "11"}))
        << "list order, not tap order; 99 is not on the list";
    EXPECT_EQ(checkMarks(*screen), (std::vector<bool>{true, true, false, false, false, true}));
}

// An empty stored kid leaves each tile unchecked, and the refusal has to come before any request
// is sent.
TEST_F(StyleChoiceTest, NothingPickedIsRefusedWithTheRolesText) {
    const auto screen = open<GoddessStyleVC>("0", "");
    screen->onConfirmButtonClicked();
    EXPECT_EQ(toasts(), std::vector<std::string>{"你还没有选择喜欢的男生哦"});
    EXPECT_EQ(service.requests("POST", "/api/user/edit").size(), 0u);
}

// "7" is picked from the start and the tap adds "3", yet the request carries "3,7": ids go out in
// list order.
TEST_F(StyleChoiceTest, ManSavesThenOnboardingEndsInHisHome) {
    service.reply("POST", "/api/user/edit", savedUser("1", "3,7"));
    const auto screen = open<MensStyleVC>("1", "7");
    tap(*screen, 1);
    screen->onConfirmButtonClicked();
    ASSERT_TRUE(waitFor(
        [&] { return navigator()->viewControllers().front()->className() == "HomeOfMensVC"; }));
    settle();
    const auto request = lastRequest("POST", "/api/user/edit");
    EXPECT_EQ(request.formValue("kid"), "3,7");
    EXPECT_EQ(request.formValue("token"), "t-3001");
    EXPECT_EQ(navigator()->viewControllers().front()->className(), "HomeOfMensVC");
    EXPECT_EQ(UserCenter::sharedInstance().currentUserInfo()->kidName(), "运动,复古");
    EXPECT_EQ(events(), (std::vector<std::string>{"zc_2", "zc_4"}));
}

TEST_F(StyleChoiceTest, GoddessEndsOnboardingOrCompletesHerProfileAsTheServiceSays) {
    struct Case {
        const char* editSwitch;
        const char* next;  // the screen on top, or the root of the new stack
        std::vector<std::string> events;
    };
    for (const Case& c : {Case{"0", "GoddessHomeVC", {"zc_3", "zc_5"}},
                          Case{"1", "UserGuideInfoModificationVC", {"zc_3"}}}) {
        // The analytics object is shared between the passes; without the reset the second case
        // would also see the events of the first.
        sys::Analytics::shared().resetForTesting();
        service.reply("POST", "/api/user/edit", savedUser("0", "1", c.editSwitch));
        const auto screen = open<GoddessStyleVC>("0", "1");
        screen->onConfirmButtonClicked();
        ASSERT_TRUE(waitFor([&] { return service.requests("POST", "/api/user/edit").size() > 0; }));
        // The result is not checked here: if the screen never changes, the class name comparison
        // below reports it.
        waitFor([&] { return topScreen() != screen; });
        settle();
        EXPECT_EQ(topScreen()->className(), c.next) << c.editSwitch;
        std::vector<std::string> seen = events();
        std::erase(seen, "zc_6");  // the completion screen's own
        EXPECT_EQ(seen, c.events) << c.editSwitch;
        // Ends this case's session, so the next open() starts from a signed-out client.
        UserCenter::sharedInstance().logout();
        settle();
    }
}

TEST_F(StyleChoiceTest, EditingCallsTheBlockOnceAndReturnsWithoutEvents) {
    service.reply("POST", "/api/user/edit", savedUser("1", "1"));
    int calls = 0;
    // A screen underneath gives the pop after the save somewhere to return to.
    push(sys::Object::make<TNBaseViewController>());
    const auto screen = open<MensStyleVC>("1", "1", [&](const auto& style) {
        ++calls;
        EXPECT_EQ(style, nullptr);
    });
    EXPECT_TRUE(screen->navigationItem()->leftBarButtonItem());
    screen->onRightSwipe();
    settle();
    EXPECT_EQ(topScreen(), screen) << "the right swipe never leaves";
    // No tap is needed: the stored kid "1" already counts as a pick.
    screen->onConfirmButtonClicked();
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    settle();
    EXPECT_NE(topScreen(), screen);
    EXPECT_TRUE(events().empty());
}

// A failed save leaves the model items alone, so "1" and the unsaved "5" stay picked. The refresh
// builds the list anew from the user's stored kid, which is still "1".
TEST_F(StyleChoiceTest, RefreshDropsUnsavedPicksAndFailedSavesKeepThem) {
    const auto screen = open<MensStyleVC>("1", "1");
    tap(*screen, 2);
    service.reply("POST", "/api/user/edit", R"({"errCode": 500, "errMsg": "保存失败"})");
    screen->onConfirmButtonClicked();
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{"保存失败"});
    EXPECT_EQ(screen->selectedItemsID(), (std::vector<std::string>{"1", "5"}));
    screen->requestData(0);
    // The first of the two requests is the load made by open().
    ASSERT_TRUE(
        waitFor([&] { return service.requests("GET", "/api/home/kind_list").size() == 2; }));
    // The request being seen does not mean its reply has been parsed, hence a second wait on the
    // picks themselves.
    waitFor([&] { return screen->selectedItemsID().size() == 1; });
    EXPECT_EQ(screen->selectedItemsID(), std::vector<std::string>{"1"});
}

// Here "data" is an object where the list expects an array: no items come out and no further page
// is offered.
TEST(UserStyleListModelTest, OnlyAnArrayOfObjectsGivesStyles) {
    UserStyleListModel model;
    model.parseData(
        TNDataWrapper::dataWrapperWithObject(sys::Json::decode(R"({"data": {"id": "1"}})").value()),
        0);
    EXPECT_TRUE(model.modelItemArray().empty());
    EXPECT_FALSE(model.hasMoreData());
}

}  // namespace
