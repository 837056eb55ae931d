/*
 * Checks the search screen's stored words, its panel, its suggestions and the list it opens. The
 * fixture answers the hot words request and opens the screen on the navigator; typing is imitated
 * by setting the field and calling the change handler. The stored history is written and read
 * directly, so a test can set the words before the screen opens and compare them afterwards.
 */
#include "goods/catalogue/GoodsSearchVC.h"

#include <gtest/gtest.h>

#include "goods/catalogue/GoodsCatalogueTest.h"
#include "goods/detail/GoodsChooseVC.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/TextField.h"
#include "ui/TNListModel.h"

namespace {

std::vector<std::string> stored() {
    return GoodsSearchVC::getHistory().value_or(std::vector<std::string>{});
}

void store(const std::vector<std::string>& words) {
    sys::Array array;
    for (const auto& word : words) array.push_back(sys::Value(word));
    // Writes under the literal key, so these tests also fail if the key that getHistory reads is
    // changed, which would lose the words users already have.
    sys::UserDefaults::standard().setObject(sys::Value(std::move(array)), "history");
}

class GoodsSearchVCTest : public GoodsCatalogueTest {
protected:
    void SetUp() override {
        GoodsCatalogueTest::SetUp();
        service.reply("GET", GoodsSearchVC::kHotWordsPath,
                      R"({"errCode":200,"data":["卫衣","风衣"]})");
        service.reply("GET", "/api/search/listbywordprecision",
                      R"({"errCode":200,"data":{"list":[]}})");
    }
    std::shared_ptr<GoodsSearchVC> open() {
        auto screen = std::make_shared<GoodsSearchVC>();
        navigator->pushViewController(screen, false);
        loop().runUntilIdle();
        settle();
        return screen;
    }
    void type(GoodsSearchVC& screen, const std::string& text) {
        screen.textField()->setText(text);
        // The handler is called by hand so that the test does not rely on setText reporting a
        // change.
        screen.textFieldDidChanged();
    }
};

TEST_F(GoodsSearchVCTest, RecentWordsSwapWithTheFirstOrGoFirst) {
    struct Case {
        std::vector<std::string> before;
        std::string word;
        std::vector<std::string> after;
    };
    // The second case tells a swap from a move to the front: c changes places with a, giving c, b,
    // a, d and not c, a, b, d. The last shows that a space is kept as a word.
    const std::vector<Case> cases = {
        {{}, "a", {"a"}},
        {{"a", "b", "c", "d"}, "c", {"c", "b", "a", "d"}},
        {{"a", "b", "c", "d"}, "e", {"e", "a", "b", "c", "d"}},
        {{"a", "b"}, "a", {"a", "b"}},
        {{"a"}, " ", {" ", "a"}},
    };
    const auto screen = open();
    for (const Case& c : cases) {
        // Each case overwrites the whole history, so one screen can serve them in turn.
        store(c.before);
        screen->savehistorySearch(c.word);
        EXPECT_EQ(stored(), c.after) << c.word;
        EXPECT_EQ(screen->collectView()->historyArray(), c.after);
    }
}

TEST_F(GoodsSearchVCTest, ThePanelShowsTenRecentWordsAndTheHotWords) {
    // Eleven words are one more than the panel shows. The limit belongs to the display only, as
    // the store must still hold eleven afterwards.
    store({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"});
    const auto screen = open();
    auto& panel = *screen->collectView();
    auto& grid = *panel.collectionView();
    EXPECT_EQ(service.requests("GET", GoodsSearchVC::kHotWordsPath).at(0).queryValue("token"),
              kToken);
    ASSERT_EQ(panel.numberOfSectionsInCollectionView(grid), 2);
    EXPECT_EQ(panel.numberOfItemsInSection(grid, 0), 10);
    EXPECT_EQ(panel.numberOfItemsInSection(grid, 1), 2);
    EXPECT_EQ(stored().size(), 11u);
    const std::string longWord(200, 'x');
    // A word too long for one line is capped at the panel's width less 16.
    EXPECT_EQ(panel.cellSizeOfWord(longWord).width, panel.bounds().width() - 16);
}

TEST_F(GoodsSearchVCTest, SuggestionsFollowTheLatestText) {
    service.reply(
        "GET", GoodsSearchVC::kSuggestionsPath, [](const testing::RecordedRequest& request) {
            // The answer contains the asked word, so asking for "衬" suggests "衬款".
            return testing::FakeReply{R"({"errCode":200,"data":[")" +
                                      request.queryValue("word").value_or("") + R"(款"]})"};
        });
    const auto screen = open();
    // Holding the first answer keeps that request running while the text changes.
    service.hold("GET", GoodsSearchVC::kSuggestionsPath);
    type(*screen, "衬");
    ASSERT_TRUE(loop().runUntil(
        [&] { return service.waiting("GET", GoodsSearchVC::kSuggestionsPath) == 1; }));
    EXPECT_TRUE(screen->collectView()->isHidden());
    type(*screen, "衬衫");  // while the first runs: nothing is sent yet
    service.release("GET", GoodsSearchVC::kSuggestionsPath);
    settle();
    const auto asked = service.requests("GET", GoodsSearchVC::kSuggestionsPath);
    // Exactly two requests: one for the first text, and one for the newer text, sent after the
    // first was answered.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].queryValue("word"), "衬衫");
    const auto& rows = screen->tableViewModel()->modelItemArray();
    ASSERT_EQ(rows.size(), 1u);
    type(*screen, "");
    EXPECT_FALSE(screen->collectView()->isHidden());
}

TEST_F(GoodsSearchVCTest, AWordOverAPickingScreenPicksIntoTheSameCart) {
    service.reply("GET", "/api/search/sort_list", R"({"errCode":200,"data":[]})");
    auto cart = std::make_shared<GoodsShoppingCart>();
    cart->setShowBottomList(true);
    auto picking = std::make_shared<GoodsChooseVC>();
    picking->setCart(cart);
    // The picking screen has to be pushed before the search, because the search looks at the
    // screen directly below itself to find the cart.
    navigator->pushViewController(picking, false);
    loop().runUntilIdle();
    const auto screen = open();
    screen->searchViewSelectedWord("风衣");
    loop().runUntilIdle();
    const auto list = std::dynamic_pointer_cast<GoodsChooseVC>(navigator->topViewController());
    ASSERT_TRUE(list);
    // Compares the pointers, so a copy of the cart with the same content would fail.
    EXPECT_EQ(list->cart(), cart);
    EXPECT_EQ(list->type(), GoodsListVC::kKeywordList);
    EXPECT_EQ(list->keyword(), "风衣");
    EXPECT_EQ(stored(), (std::vector<std::string>{"风衣"}));

    // The search screen is now under the list but can still be called, and an empty word must
    // leave the list on top.
    screen->searchViewSelectedWord("");
    loop().runUntilIdle();
    EXPECT_EQ(navigator->topViewController(), list) << "an empty word opens nothing";
}

}  // namespace
