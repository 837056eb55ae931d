/*
 * Checks how omnibuses are read from JSON, alone and as items of the two list models. The
 * single-model tests cover fallbacks and odd types in the fields; the list tests cover what a new
 * first page replaces and what it leaves. The helpers parsed and wrap turn JSON text into a model
 * or a data wrapper.
 */
#include "feeds/OmnibusModel.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "feeds/FeedsTest.h"
#include "feeds/OmnibusDetailListModel.h"
#include "feeds/OmnibusListModel.h"
#include "goods/catalogue/GoodsItem.h"

using feeds_test::parsed;
using feeds_test::wrap;

namespace {

TEST(OmnibusModelTest, ReadsTheOmnibusAndItsGoddess) {
    // Mixes types on purpose: a numeric jid has to come out as the text "12", "fav" arrives as
    // text, and the 3 among the tags has to be dropped. The nickname, avatar and info fields sit
    // beside the omnibus fields and must reach user().
    const auto omnibus = parsed<OmnibusModel>(
        R"({"jid": 12, "title": "春装", "msg": "长文", "photo": "http://p/1.jpg", "fav": "1",
            "tag": ["简约", 3, "通勤"], "share_url": "http://s", "share_title": "T",
            "share_msg": "M", "share_img": "http://si", "nickname": "Lan",
            "avatar": "http://a", "info": "签名"})");
    EXPECT_EQ(omnibus.jid(), "12");
    EXPECT_EQ(omnibus.title(), "春装");
    EXPECT_EQ(omnibus.msg(), "长文");
    EXPECT_EQ(omnibus.photo(), "http://p/1.jpg");
    EXPECT_TRUE(omnibus.isFav());
    // Only the string tags are kept: the tag cloud shows texts.
    EXPECT_EQ(omnibus.tagsArray(), (std::vector<std::string>{"简约", "通勤"}));
    EXPECT_EQ(omnibus.share_url(), "http://s");
    EXPECT_EQ(omnibus.share_title(), "T");
    EXPECT_EQ(omnibus.share_msg(), "M");
    EXPECT_EQ(omnibus.share_img(), "http://si");
    EXPECT_EQ(omnibus.user()->nickName(), "Lan");
    EXPECT_EQ(omnibus.user()->avatarUrl(), "http://a");
    EXPECT_EQ(omnibus.user()->signature(), "签名");
}

TEST(OmnibusModelTest, IdsLikesAndTags) {
    // The id falls back to "id" when "jid" is missing or empty, and stays empty when neither is
    // there.
    EXPECT_EQ(parsed<OmnibusModel>(R"({"id": "9"})").jid(), "9");
    EXPECT_EQ(parsed<OmnibusModel>(R"({"jid": "", "id": "9"})").jid(), "9");
    EXPECT_EQ(parsed<OmnibusModel>(R"({})").jid(), "");
    // Only 1, as number or text, means liked. The 2 and "true" rows guard against a looser test
    // for any non-zero or truthy value.
    const std::pair<std::string_view, bool> favs[] = {
        {R"({"fav": "1"})", true}, {R"({"fav": 1})", true},       {R"({"fav": "0"})", false},
        {R"({"fav": ""})", false}, {R"({"fav": "true"})", false}, {R"({"fav": 2})", false},
        {R"({})", false},
    };
    for (const auto& [json, fav] : favs) EXPECT_EQ(parsed<OmnibusModel>(json).isFav(), fav) << json;
    // A missing "tag" and a "tag" that is plain text both give no value, which differs from an
    // empty list.
    EXPECT_FALSE(parsed<OmnibusModel>(R"({})").tagsArray().has_value());
    EXPECT_FALSE(parsed<OmnibusModel>(R"({"tag": "简约"})").tagsArray().has_value());
    const auto bare = parsed<OmnibusModel>(R"({})");
    // Even an empty object yields a user, so readers can use user() after parsing without a null
    // check.
    ASSERT_NE(bare.user(), nullptr);
    EXPECT_EQ(bare.user()->nickName(), "");
}

TEST(OmnibusModelTest, KeyValueFillingOfFav) {
    OmnibusModel omnibus;
    omnibus.setValueForUndefinedKey(sys::Value(std::int64_t{1}), "fav");
    EXPECT_TRUE(omnibus.isFav());
    omnibus.setValueForUndefinedKey(sys::Value(std::string("0")), "fav");
    EXPECT_FALSE(omnibus.isFav());
    // The flag is set to true first, so the next two calls would show up if they changed it: a
    // null value for "fav", and a 0 under another key.
    omnibus.setValueForUndefinedKey(sys::Value(std::string("1")), "fav");
    omnibus.setValueForUndefinedKey(sys::Value(), "fav");
    omnibus.setValueForUndefinedKey(sys::Value(std::int64_t{0}), "other");
    EXPECT_TRUE(omnibus.isFav());
}

TEST(OmnibusListModelTest, PagesOfOmnibuses) {
    OmnibusListModel model;
    // The element 5 is not an object but still takes a place in the list, as an omnibus with an
    // empty jid. The "nextpage" of "2" makes hasMoreData true.
    model.parseData(wrap(R"({"data": {"nextpage": "2", "list": [{"jid": "1"}, 5]}})"), 0);
    ASSERT_EQ(model.modelItemArray().size(), 2u);
    EXPECT_EQ(dynamic_cast<OmnibusModel&>(*model.modelItemArray()[0]).jid(), "1");
    EXPECT_EQ(dynamic_cast<OmnibusModel&>(*model.modelItemArray()[1]).jid(), "");
    EXPECT_TRUE(model.hasMoreData());
    // A first page without data empties the list and ends the paging, so nothing of the earlier
    // page remains.
    model.parseData(wrap(R"({"errCode": 200})"), 0);
    EXPECT_TRUE(model.modelItemArray().empty());
    EXPECT_FALSE(model.hasMoreData());
}

TEST(OmnibusDetailListModelTest, KeepsTheOmnibusOfTheFirstPage) {
    OmnibusDetailListModel model;
    EXPECT_EQ(model.omnibusModel(), nullptr);
    model.parseData(wrap(R"({"data": {"jid": "4", "fav": 0, "nextpage": "2",
                                      "list": [{"gid": "a"}, {"gid": "b"}]}})"),
                    0);
    ASSERT_NE(model.omnibusModel(), nullptr);
    EXPECT_EQ(model.omnibusModel()->jid(), "4");
    // Changed by hand so that the next parse, which carries "fav": 0 and another jid, would reveal
    // itself if it overwrote the kept omnibus.
    model.omnibusModel()->setIsFav(true);
    model.parseData(wrap(R"({"data": {"jid": "5", "fav": 0, "list": [{"gid": "c"}]}})"), 0);
    EXPECT_EQ(model.omnibusModel()->jid(), "4");
    EXPECT_TRUE(model.omnibusModel()->isFav());
    // The goods, unlike the omnibus, are replaced: a and b give way to c.
    ASSERT_EQ(model.modelItemArray().size(), 1u);
    EXPECT_EQ(dynamic_cast<GoodsItem&>(*model.modelItemArray()[0]).gid(), "c");
}

}  // namespace
