/*
 * Drives the goods list screen against a fake service and checks both what it asks for and what it
 * shows. The fixture opens a screen on the navigator and lets its first page arrive. The fake page
 * names its goods after the requested category or word, so the ids on screen tell which request
 * they came from. The tests use this to check request fields, a choice made while an earlier page
 * is still awaited, and the header text; others follow a weight reply across a session change and
 * the filter view's stay in the window.
 */
#include "goods/catalogue/GoodsListVC.h"

#include <gtest/gtest.h>

#include <functional>

#include "account/SessionCases.h"
#include "goods/catalogue/BrandModelItem.h"
#include "goods/catalogue/GoodsCatalogueTest.h"
#include "goods/catalogue/GoodsCategory_second.h"
#include "goods/catalogue/GoodsDisplayView.h"
#include "goods/catalogue/GoodsFilterDisplayView.h"
#include "goods/catalogue/GoodsFilterListModel.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsListHeaderView.h"
#include "goods/catalogue/SelectorModelItem.h"
#include "platform/uikit/Label.h"
#include "ui/TNListModel.h"
#include "ui/TitleView.h"

namespace {

constexpr const char* kSortList = R"({"errCode":200,"data":[]})";

// A page whose one goods is named after the request's "tid" or "word".
testing::FakeReply pageFor(const testing::RecordedRequest& request) {
    // A posted "tid" counts even when it is empty, so the list of all goods gets "g-" and category
    // 101 gets "g-101". Only a request with no "tid" in its form falls back to the query's "word".
    const std::string tag =
        request.formValue("tid").value_or(request.queryValue("word").value_or(""));
    return {
        R"({"errCode":200,"data":{"list":[{"gid":"g-)" + tag +
        R"(","title":"T","price":"99","show_style":"0"}],"nextpage":"0","msg":"为你找到1件"}})"};
}

std::shared_ptr<GoodsCategory_second> category(const std::string& tid, const std::string& name) {
    auto item = std::make_shared<GoodsCategory_second>();
    item->setTid(tid);
    item->setName(name);
    return item;
}

class GoodsListVCTest : public GoodsCatalogueTest {
protected:
    void SetUp() override {
        GoodsCatalogueTest::SetUp();
        service.reply("GET", "/api/search/sort_list", kSortList);
        service.reply("POST", GoodsListVC::kCategoryPath, pageFor);
        service.reply("GET", GoodsListVC::kKeywordPath, pageFor);
    }
    // Type and keyword are set before the push because the first request already depends on them.
    // By the time this returns that request has been sent, so a test that wants a later one has to
    // look past it.
    std::shared_ptr<GoodsListVC> open(std::int64_t type, const std::string& keyword = "") {
        auto screen = std::make_shared<GoodsListVC>();
        screen->setType(type);
        screen->setKeyword(keyword);
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        settle();
        return screen;
    }
    // Gives the ids in the order of the model's items, so a comparison checks order as well as
    // content.
    std::vector<std::string> shownGids(const GoodsListVC& screen) const {
        std::vector<std::string> gids;
        for (const auto& item : screen.collectionViewModel()->modelItemArray()) {
            gids.push_back(std::dynamic_pointer_cast<GoodsItem>(item)->gid());
        }
        return gids;
    }
};

TEST_F(GoodsListVCTest, EachKindOfListAsksInItsOwnForm) {
    auto filter = std::make_shared<GoodsFilterListModel>();
    auto brand = std::make_shared<BrandModelItem>();
    brand->setId("b7");
    filter->setBrandList({brand});
    filter->setLowerPrice(std::string("100"));
    filter->setUpperPrice(std::string("300"));
    auto sizeRow = std::make_shared<SelectorModelItem>();
    sizeRow->setKey("customerinfo");
    // The size row is off, and the filter case below expects an empty "height" although 180 is set
    // on the filter.
    sizeRow->setIsON(false);
    auto tidRow = std::make_shared<SelectorModelItem>();
    tidRow->setKey("tid");
    // The category row is on, and the filter case expects "tid" 101 to go out along with the brand
    // and prices.
    tidRow->setIsON(true);
    filter->setSelectorsArray({sizeRow, tidRow});
    filter->setCustomerHeight(std::string("180"));

    auto man = std::make_shared<UserInfo>();
    man->setUserID(std::string("1001"));

    struct Case {
        const char* name;
        std::function<void(GoodsListVC&)> choose;
        // An empty string means the field is sent with no value; nullopt means the field must be
        // missing from the form.
        std::vector<std::pair<std::string, std::optional<std::string>>> expected;
    };
    const std::vector<Case> cases = {
        {"all goods, nothing chosen",
         [](GoodsListVC& s) {
             // Showing and hiding the view without choosing anything must leave the last request a
             // plain one, with no "bid".
             s.displayView()->viewShow(true, false), s.displayView()->viewShow(false, false);
         },
         {{"tid", ""}, {"uid", ""}, {"token", kToken}, {"nextpage", "0"}, {"bid", std::nullopt}}},
        {"a category for a man",
         [&](GoodsListVC& s) {
             // The man is set first, since choosing the category sends the request that has to
             // carry his id as "uid".
             s.setBoyInfo(man), s.goodsCategoryViewSelectedItem(category("101", "T恤"));
         },
         {{"tid", "101"}, {"uid", "1001"}, {"token", kToken}, {"nextpage", "0"}}},
        {"a filter on the category",
         [&](GoodsListVC& s) {
             s.goodsCategoryViewSelectedItem(category("101", "T恤"));
             // Waits for the category's page, so that the filter is applied to a list at rest and
             // its request is the last one sent.
             loop().runUntil([&] { return !s.isLoading(); });
             s.GoodsFilterSelected(filter);
         },
         {{"tid", "101"},
          {"uid", std::nullopt},
          {"bid", "b7"},
          {"kid", ""},
          {"minprice", "100"},
          {"maxprice", "300"},
          {"height", ""},
          {"weight", ""},
          {"attr", ""},
          {"token", kToken},
          {"nextpage", "0"}}},
        {"back to all after a filter",
         [&](GoodsListVC& s) {
             s.GoodsFilterSelected(filter);
             loop().runUntil([&] { return !s.isLoading(); });
             // The category with an empty id stands for all goods. Choosing it must also drop the
             // filter, hence the missing "bid".
             s.goodsCategoryViewSelectedItem(category("", "全部"));
         },
         {{"tid", ""}, {"uid", ""}, {"bid", std::nullopt}}},
    };
    for (const Case& c : cases) {
        const auto screen = open(GoodsListVC::kCategoryList);
        c.choose(*screen);
        settle();
        // Opening the screen has already sent a request to this path, so the one caused by the
        // choice is the last.
        const auto sent = service.requests("POST", GoodsListVC::kCategoryPath).back();
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(sent.formValue(key), value) << c.name << ": " << key;
        // Takes the screen away so that the next case starts from a new one, with no category or
        // filter carried over.
        navigator->popViewControllerAnimated(false);
        loop().runUntilIdle();
    }

    const auto keyword = open(GoodsListVC::kKeywordList, "连衣裙");
    // No keyword list was opened earlier in this test, so the first request on this path is the
    // one from this screen.
    const auto sent = service.requests("GET", GoodsListVC::kKeywordPath).at(0);
    EXPECT_EQ(sent.queryValue("word"), "连衣裙");
    EXPECT_EQ(sent.queryValue("token"), kToken);
    EXPECT_EQ(sent.queryValue("nextpage"), "0");
    EXPECT_EQ(keyword->title(), "连衣裙");
    EXPECT_EQ(shownGids(*keyword), (std::vector<std::string>{"g-连衣裙"}));
}

TEST_F(GoodsListVCTest, TheLatestChoiceWinsOverAPageOnItsWay) {
    const auto screen = open(GoodsListVC::kCategoryList);
    // Held replies keep both choices on their way at once; the first page, loaded by open(), is
    // not affected.
    service.hold("POST", GoodsListVC::kCategoryPath);
    screen->goodsCategoryViewSelectedItem(category("101", "T恤"));
    ASSERT_TRUE(
        loop().runUntil([&] { return service.waiting("POST", GoodsListVC::kCategoryPath) == 1; }));
    // The second choice must send its request at once, without waiting for the first to be
    // answered, so two are then waiting.
    screen->goodsCategoryViewSelectedItem(category("202", "风衣"));
    ASSERT_TRUE(
        loop().runUntil([&] { return service.waiting("POST", GoodsListVC::kCategoryPath) == 2; }));
    // The title follows the choice itself, before any page for it has come.
    EXPECT_EQ(screen->titleView()->titleLabel()->text(), "风衣");
    // Both answers are let go together. Only the goods of 202 may show, and the dropped answer for
    // 101 must not leave the screen loading.
    service.release("POST", GoodsListVC::kCategoryPath);
    settle();
    EXPECT_EQ(shownGids(*screen), (std::vector<std::string>{"g-202"}));
    EXPECT_FALSE(screen->isLoading());
}

// An editor's weight change answered after his session ended shows nobody its answer, also
// while the list is still there.
TEST_F(GoodsListVCTest, AWeightAnswerOfAnEndedSessionShowsNothing) {
    service.reply("GET", GoodsListVC::kWeightPath, R"({"errCode":200,"data":{"msg":"已调整"}})");
    const auto screen = open(GoodsListVC::kCategoryList);
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { signIn("2002", "林晚", 0); })) {
        SCOPED_TRACE(c.name);
        // Signs in again for every case, because the case before may have ended or replaced the
        // session. The list screen itself stays the same throughout.
        signIn("2001", "苏小暖", 0);
        service.hold("GET", GoodsListVC::kWeightPath);
        screen->requestForChangedGoodsWeight({{"type", "1"}, {"gid", "g1"}});
        ASSERT_TRUE(
            loop().runUntil([&] { return service.waiting("GET", GoodsListVC::kWeightPath) == 1; }));
        // The session event falls between the request and its answer; `stands` says whether the
        // answer may still be shown after it.
        c.meanwhile();
        service.release("GET", GoodsListVC::kWeightPath);
        settle();
        EXPECT_EQ(shows("已调整"), c.stands);
        // Moves the clock on between cases, so that a message from one is not taken for a message
        // of the next.
        clock().advance(2);
        loop().runUntilIdle();
    }
}

TEST_F(GoodsListVCTest, TheFilterHolderLeavesTheWindowWithItsScreen) {
    // Counts by type among the window's direct subviews, since the holder sits there and not in
    // the screen's own view.
    auto countHolders = [&] {
        int holders = 0;
        for (const auto& view : window()->subviews())
            holders += dynamic_cast<GoodsFilterDisplayView*>(view.get()) ? 1 : 0;
        return holders;
    };
    {
        // The inner block ends the test's own hold on the screen. With that pointer alive the
        // screen would outlive the pop, and the count below would prove nothing.
        const auto screen = open(GoodsListVC::kCategoryList);
        EXPECT_EQ(countHolders(), 1);
        EXPECT_TRUE(screen->filterView()->isHidden() || !screen->filterView()->isShown());
        navigator->popViewControllerAnimated(false);
        loop().runUntilIdle();
    }
    settle();
    EXPECT_EQ(countHolders(), 0);
}

TEST_F(GoodsListVCTest, TheHeaderShowsTheRepliesMessage) {
    const auto screen = open(GoodsListVC::kKeywordList, "衬衫");
    // Lays the collection view out before its header is asked for by hand. The text expected is
    // the "msg" of the fake page, not a count made from the items.
    screen->collectionView()->layoutIfNeeded();
    const auto header =
        std::dynamic_pointer_cast<GoodsListHeaderView>(screen->viewForSupplementaryElementOfKind(
            *screen->collectionView(), sys::CollectionElementKindSectionHeader, {0, 0}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->label()->text(), "为你找到1件");
}

}  // namespace
