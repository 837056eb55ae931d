/*
 * Checks how posts and their list pages are read from JSON. The first two tests parse a full
 * object and an empty one, and the last feeds three replies to one list model to tell a refresh
 * from a next page.
 */
#include "feeds/NineCellModel.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "feeds/FeedsTest.h"
#include "feeds/NineCellListModel.h"
#include "goods/catalogue/GoodsItem.h"

using feeds_test::parsed;
using feeds_test::wrap;

namespace {

TEST(NineCellModelTest, ReadsThePostItsGoodsAndSharers) {
    // Numbers and texts are mixed on purpose: fid 3 and point 5 must come out as "3" and "5".
    const auto post = parsed<NineCellModel>(
        R"({"fid": 3, "title": "周末", "point": 5, "total_point": "120", "bag_num": "4",
            "num": "2", "share_title": "ST", "share_url": "http://s", "share_msg": "SM",
            "uid": "9", "nickname": "Lan", "type_img": "http://lv",
            "goods": [{"gid": "a"}, "odd", {"gid": "c"}],
            "user_avatars": [{"avatar": "http://a/1.jpg"}, {"avatar": ""}]})");
    EXPECT_EQ(post.fid(), "3");
    EXPECT_EQ(post.content(), "周末");
    EXPECT_EQ(post.point(), "5");
    EXPECT_EQ(post.totalPoint(), "120");
    EXPECT_EQ(post.bagNum(), "4");
    EXPECT_EQ(post.num(), "2");
    EXPECT_EQ(post.shareTitle(), "ST");
    EXPECT_EQ(post.shareUrl(), "http://s");
    EXPECT_EQ(post.shareContent(), "SM");
    EXPECT_EQ(post.user()->nickName(), "Lan");
    EXPECT_EQ(post.user()->levelImage(), "http://lv");
    ASSERT_EQ(post.goodsArray().size(), 3u);
    EXPECT_EQ(post.goodsArray()[0]->gid(), "a");
    // The element "odd" is no object, yet it yields a goods with an empty gid, so "c" stays in
    // slot 2.
    EXPECT_EQ(post.goodsArray()[1]->gid(), "");
    EXPECT_EQ(post.goodsArray()[2]->gid(), "c");
    ASSERT_EQ(post.avatarsArray().size(), 2u);
    // The first avatar gains the size suffix; the empty one must not become a bare "-w150".
    EXPECT_EQ(post.avatarsArray()[0]->avatarUrl(), "http://a/1.jpg-w150");
    EXPECT_EQ(post.avatarsArray()[1]->avatarUrl(), "");
}

TEST(NineCellModelTest, AnEmptyObjectLeavesNothingMissing) {
    const auto post = parsed<NineCellModel>(R"({})");
    EXPECT_EQ(post.content(), "");
    EXPECT_EQ(post.point(), "");
    EXPECT_TRUE(post.goodsArray().empty());
    EXPECT_TRUE(post.avatarsArray().empty());
    // Even without any user fields the publisher is a record and not null.
    ASSERT_NE(post.user(), nullptr);
}

TEST(NineCellListModelTest, RefreshReplacesNextPageAppends) {
    NineCellListModel model;
    model.parseData(wrap(R"({"data": {"nextpage": "2", "list": [{"fid": "1"}]}})"), 0);
    // Type 1 is a next page: post "2" joins post "1", and as this reply has no "nextpage" no
    // further data is expected.
    model.parseData(wrap(R"({"data": {"list": [{"fid": "2"}]}})"), 1);
    ASSERT_EQ(model.modelItemArray().size(), 2u);
    EXPECT_EQ(dynamic_cast<NineCellModel&>(*model.modelItemArray()[1]).fid(), "2");
    EXPECT_FALSE(model.hasMoreData());
    // Type 0 is a refresh, so its empty list clears both posts.
    model.parseData(wrap(R"({"data": {"nextpage": "3", "list": []}})"), 0);
    EXPECT_TRUE(model.modelItemArray().empty());
}

}  // namespace
