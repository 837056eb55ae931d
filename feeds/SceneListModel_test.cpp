/*
 * Checks how JSON text becomes scene records, feed rows and pages, without a screen or a service.
 * Records are built by parsed, while wrap prepares a whole reply for the list model. Many cases
 * use missing or odd fields, because a row has to stay usable whatever its scenes look like.
 */
#include "feeds/SceneListModel.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "feeds/FeedsTest.h"
#include "feeds/SceneListModelItem.h"
#include "goods/catalogue/GoodsItem.h"

using feeds_test::parsed;
using feeds_test::wrap;

namespace {

TEST(SceneRecordsTest, OneFlatObjectFillsSceneGoodsAndGoddess) {
    const auto scene = parsed<SceneLinkCustomModelItem>(
        R"({"sid": 31, "info": "好看", "voice": "http://v/1.amr", "timespan": "15",
            "gid": "", "id": "88", "img": "http://i/1.jpg", "count": "4", "uid": "7",
            "nickname": "Lan", "size": "M", "size_msg": "偏大", "msg": "立即购买", "fav": 1})");
    EXPECT_EQ(scene.sid(), "31");
    EXPECT_EQ(scene.describeContent(), "好看");
    EXPECT_EQ(scene.voiceUrl(), "http://v/1.amr");
    EXPECT_TRUE(scene.hasVoice());
    // The length arrives as the text "15" and is read as a number; the next test sends a bare 15
    // and expects the same.
    EXPECT_EQ(scene.voiceTime(), 15);
    // The object's gid is empty, so the goods take "88" from id instead.
    EXPECT_EQ(scene.goods()->gid(), "88");
    EXPECT_EQ(scene.goods()->img(), "http://i/1.jpg");
    EXPECT_EQ(scene.goods()->favCount(), "4");
    EXPECT_EQ(scene.user()->userID(), "7");
    EXPECT_EQ(scene.user()->nickName(), "Lan");
    // One info field serves twice, as the scene's comment and as the goddess's signature, since
    // both records read the same flat object.
    EXPECT_EQ(scene.user()->signature(), "好看");
    EXPECT_EQ(scene.adjustSize(), "M");
    EXPECT_EQ(scene.sizeMsg(), "偏大");
    EXPECT_EQ(scene.ad_content(), "立即购买");
    EXPECT_TRUE(scene.isFav());
}

TEST(SceneRecordsTest, LikeStateAndVoiceLength) {
    // Only 1, as a number or as text, means liked; "true" and 2 do not.
    const std::pair<std::string_view, bool> favs[] = {
        {R"({"fav": "1"})", true}, {R"({"fav": 1})", true},       {R"({"fav": "0"})", false},
        {R"({"fav": ""})", false}, {R"({"fav": "true"})", false}, {R"({"fav": 2})", false},
        {R"({})", false},
    };
    for (const auto& [json, fav] : favs) {
        EXPECT_EQ(parsed<SceneLinkCustomModelItem>(json).isFav(), fav) << json;
    }
    EXPECT_EQ(parsed<SceneModelItem>(R"({"timespan": 15})").voiceTime(), 15);
    EXPECT_EQ(parsed<SceneModelItem>(R"({})").voiceTime(), 0);
}

TEST(SceneRecordsTest, AnIdAloneStillHasGoodsAndGoddess) {
    // Nothing is parsed here, so the goods and the goddess must exist from construction on.
    SceneModelItem scene;
    scene.setSid("12");
    EXPECT_EQ(scene.sid(), "12");
    EXPECT_TRUE(scene.describeContent().empty());
    EXPECT_FALSE(scene.hasVoice());
    EXPECT_EQ(scene.voiceTime(), 0);
    ASSERT_NE(scene.goods(), nullptr);
    ASSERT_NE(scene.user(), nullptr);
}

TEST(SceneRecordsTest, RowsKeepTheGoddessWhateverTheirScenes) {
    const auto row = parsed<SceneListModelItem>(
        R"({"uid": "5", "nickname": "Mei", "goods_list": [{"sid": "1"}, "odd", {"sid": "3"}]})");
    EXPECT_EQ(row.user()->nickName(), "Mei");
    ASSERT_EQ(row.goodsArray().size(), 3u);
    EXPECT_EQ(row.goodsArray()[0]->sid(), "1");
    // The entry "odd" is no object, yet it yields a blank scene, so the third entry keeps index 2.
    EXPECT_EQ(row.goodsArray()[1]->sid(), "");
    EXPECT_FALSE(row.goodsArray()[1]->isFav());
    EXPECT_EQ(row.goodsArray()[2]->sid(), "3");

    // A missing list and an object in place of the list both give a row without scenes.
    for (const char* json : {R"({"uid": "5"})", R"({"uid": "5", "goods_list": {"sid": "1"}})"}) {
        const auto bare = parsed<SceneListModelItem>(json);
        EXPECT_TRUE(bare.goodsArray().empty()) << json;
        EXPECT_EQ(bare.user()->userID(), "5") << json;
    }
}

TEST(SceneListModelTest, PagesByBothCursors) {
    SceneListModel model;
    EXPECT_TRUE(model.parseData(
        wrap(
            R"({"data": {"nextpage": "2", "time": "1700", "list": [{"uid": "1"}, {"uid": "2"}]}})"),
        0));
    EXPECT_EQ(model.modelItemArray().size(), 2u);
    EXPECT_TRUE(model.hasMoreData());
    EXPECT_EQ(model.nextPage(), "2");
    EXPECT_EQ(model.time(), "1700");

    // Type 1 continues the list: a page without rows keeps the two already there, while the time
    // cursor still moves on to 1800.
    model.parseData(wrap(R"({"data": {"nextpage": "3", "time": "1800"}})"), 1);
    EXPECT_EQ(model.modelItemArray().size(), 2u);
    EXPECT_EQ(model.time(), "1800");

    // Type 0 starts over, so an empty reply clears the rows and both cursors.
    model.parseData(wrap(R"({"data": {}})"), 0);
    EXPECT_TRUE(model.modelItemArray().empty());
    EXPECT_FALSE(model.hasMoreData());
    EXPECT_EQ(model.time(), "");
}

}  // namespace
