/*
 * Checks the recommendation list through its requests, its model and its built cells. Each test
 * signs in the goddess, scripts a reply for the list address, pushes the screen and settles before
 * it looks at anything. Between them they cover the query values and the grouping, the room the
 * number label has for its text, and paging that starts from scrolling and not from building
 * cells.
 */
#include "homes/MensFavouriteListVC.h"

#include <gtest/gtest.h>

#include "goods/catalogue/GoodsCell.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "homes/HomesTest.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/RefreshFooter.h"
#include "testing/DrawnInk.h"
#include "ui/TNListModel.h"

namespace {

using MensFavouriteListVCTest = HomesTest;

TEST_F(MensFavouriteListVCTest, HisLikedGoodsComeFirstThenTurnedDownThenUnseen) {
    signInGoddess();
    service.reply("GET", "/api/goods/goods_like_sortns",
                  R"({"errCode": 200, "data": {"nextpage": "0", "list": [)"
                  R"({"gid": "1", "islike": "2"}, {"gid": "2", "islike": "0"},)"
                  R"( {"gid": "3", "islike": "1", "fav": "1"}, {"gid": "4", "islike": "1"}]}})");
    auto list = sys::ViewController::make<MensFavouriteListVC>();
    // Both values go in before the push, because the first request is built from them.
    list->setUid("1001");
    list->setGidlist("1,2,3,4");
    navigator->pushViewController(list, false);
    settle();
    EXPECT_EQ(list->title(), MensFavouriteListVC::kTitle);
    const auto request = service.requests("GET", "/api/goods/goods_like_sortns").front();
    EXPECT_EQ(request.queryValue("uid"), kGoddessID);
    EXPECT_EQ(request.queryValue("uuid"), "1001");
    EXPECT_EQ(request.queryValue("gids"), "1,2,3,4");

    std::vector<std::string> order;
    for (const auto& item : list->collectionViewModel()->modelItemArray()) {
        order.push_back(std::static_pointer_cast<TJGoodsItem>(item)->gid());
    }
    // 3 and 4 are both liked and keep their received order, 2 was turned down, and 1 goes last as
    // unseen although it was received first.
    EXPECT_EQ(order, (std::vector<std::string>{"3", "4", "2", "1"}));

    list->view()->layoutIfNeeded();
    const auto first = std::dynamic_pointer_cast<GoodsCell>(
        list->collectionView()->cellForItemAtIndexPath(sys::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->numberLabel()->text(), "NO.3") << "its place in its page";
    // This cell shows gid 3, the goods sent with "fav" 1; gid 4 is in the same liked group but was
    // sent without it.
    EXPECT_EQ(first->choulaoLabel()->text(), "喜欢");
    EXPECT_FALSE(first->choulaoLabel()->isHidden());
}

// Each cell reads "NO." and its place whole, in the number label's own box, however many digits
// the place has.
TEST_F(MensFavouriteListVCTest, TheNumberShowsWholeOverThePhoto) {
    signInGoddess();
    std::string list;
    // All twelve are liked, so regrouping leaves the order alone and the item at index n has place
    // n + 1. Indexes 0 and 11 then give one digit and two digits, "NO.1" and "NO.12".
    for (int gid = 1; gid <= 12; ++gid) {
        if (gid > 1) list += ",";
        list += R"({"gid": ")" + std::to_string(gid) + R"(", "islike": "1"})";
    }
    service.reply("GET", "/api/goods/goods_like_sortns",
                  R"({"errCode": 200, "data": {"nextpage": "0", "list": [)" + list + "]}}");
    auto screen = sys::ViewController::make<MensFavouriteListVC>();
    screen->setUid("1001");
    navigator->pushViewController(screen, false);
    settle();
    const auto grid = screen->collectionView();
    for (const std::int64_t item : {0, 11}) {
        SCOPED_TRACE(item);
        // The data source builds a cell for any index, while the grid itself may have none for
        // item 11 if that is off screen.
        const auto cell = std::dynamic_pointer_cast<GoodsCell>(
            grid->dataSource()->cellForItemAtIndexPath(*grid, {0, item}));
        ASSERT_TRUE(cell);
        const auto number = cell->numberLabel();
        EXPECT_EQ(number->text(), "NO." + std::to_string(item + 1));
        // A limit of 1000 by 1000 is far more than the text needs, so this is its natural size.
        const sys::Size text = number->sizeThatFits({1000, 1000});
        EXPECT_LE(text.width, number->bounds().width()) << "room for the whole text";
        // Drawn as it would be with all the room it could want: not cut short.
        const sys::Rect ink = testing::drawnInk(*cell, *number);
        const sys::Rect frame = number->frame();
        // Only the width changes. If the label's real width had cut the text, the ink drawn here
        // would come out wider than the first.
        number->setFrame({frame.origin, {1000, frame.height()}});
        const sys::Rect whole = testing::drawnInk(*cell, *number);
        // The real frame goes back before the results are compared, so the cell is left as it was
        // built.
        number->setFrame(frame);
        EXPECT_EQ(ink, whole);
        EXPECT_LE(ink.maxY(), cell->photoView()->frame().maxY()) << "over the photo";
    }
}

TEST_F(MensFavouriteListVCTest, FurtherPagesComeOnlyThroughTheFooter) {
    signInGoddess();
    // The cursor "7" tells the list that another page exists; without one, the missing second
    // request would prove nothing.
    service.reply("GET", "/api/goods/goods_like_sortns",
                  R"({"errCode": 200, "data": {"nextpage": "7", "list": [)"
                  R"({"gid": "1", "islike": "1"}, {"gid": "2", "islike": "1"},)"
                  R"( {"gid": "3", "islike": "1"}]}})");
    auto list = sys::ViewController::make<MensFavouriteListVC>();
    list->setUid("1001");
    navigator->pushViewController(list, false);
    settle();
    const auto grid = list->collectionView();
    grid->layoutIfNeeded();
    // Index 2 is the one that matters, since the last cell is where a grid that loads ahead would
    // ask for more.
    for (std::int64_t item = 0; item < 3; ++item) {
        ASSERT_TRUE(grid->dataSource()->cellForItemAtIndexPath(*grid, {0, item}));
    }
    // Settling first gives a request started by those cells time to show up in the count.
    settle();
    EXPECT_EQ(service.requests("GET", "/api/goods/goods_like_sortns").size(), 1u)
        << "building the last cells asks for nothing";

    // The offset passes the normal end by the footer's full height and 5 more, which is enough to
    // set off the load.
    grid->scrollTo({0, grid->maximumContentOffset().y + sys::RefreshFooter::kHeight + 5});
    settle();
    const auto pages = service.requests("GET", "/api/goods/goods_like_sortns");
    ASSERT_EQ(pages.size(), 2u);
    // The cursor of the first reply has to come back unchanged in the second request.
    EXPECT_EQ(pages[1].queryValue("nextpage"), "7");
}

}  // namespace
