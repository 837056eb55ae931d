/*
 * Feeds small JSON replies through parseData and checks what the goods records and the two list
 * models give back. The helpers chain: parsed() makes a new record and fills it from wrap(), and
 * json() turns a dictionary into text so that two can be compared. The record tests build new
 * records for each case, while the list model tests send several pages to one model, so there the
 * order of the calls is part of what is tested.
 */
#include "goods/catalogue/GoodsItem.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "goods/catalogue/GoodsListModel.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/catalogue/TJGoodsListModel.h"
#include "platform/foundation/Json.h"

namespace {

// The decoded result is dereferenced without a check, so the text passed in must be valid JSON.
TNDataWrapper wrap(const std::string& json) {
    return TNDataWrapper::dataWrapperWithObject(*sys::Json::decode(json));
}

std::string json(const sys::Dictionary& dictionary) {
    return sys::Json::encode(std::make_shared<sys::Dictionary>(dictionary));
}

// Plain goods need no template argument; recommended goods are read with parsed<TJGoodsItem>(...),
// which runs that class's own parseData.
template <class Item = GoodsItem>
std::shared_ptr<Item> parsed(const std::string& json) {
    auto item = std::make_shared<Item>();
    item->parseData(wrap(json));
    return item;
}

TEST(GoodsItemTest, ParsesTheGoodsObject) {
    struct Case {
        const char* json;
        const char* gid;
        std::int64_t soldType;
        bool isSquare;
        std::int64_t showStyle;
    };
    // The gid falls back to "id" when it is missing or empty, and a number becomes its digits.
    // Only 1 counts as a set "status", "is_square" or "style": status "7" and style 2 both end as
    // 0. Number texts are read by their leading digits, so "1abc" is 1 and "yes" is 0.
    const Case cases[] = {
        {R"({"gid":"g1","id":"x"})", "g1", 0, false, 0},
        {R"({"id":"x7"})", "x7", 0, false, 0},
        {R"({"gid":"","id":"x8"})", "x8", 0, false, 0},
        {R"({"gid":30001})", "30001", 0, false, 0},
        {R"({})", "", 0, false, 0},
        {R"({"gid":"a","status":"1","is_square":1,"style":"1"})", "a", 1, true, 1},
        {R"({"gid":"a","status":1,"is_square":"0","style":2})", "a", 1, false, 0},
        {R"({"gid":"a","status":"0"})", "a", 0, false, 0},
        {R"({"gid":"a","status":"7"})", "a", 0, false, 0},
        {R"({"gid":"a","status":"1abc","is_square":"yes"})", "a", 1, false, 0},
    };
    for (const Case& c : cases) {
        const auto item = parsed(c.json);
        EXPECT_EQ(item->gid(), c.gid) << c.json;
        EXPECT_EQ(item->soldType(), c.soldType) << c.json;
        EXPECT_EQ(item->isSquare(), c.isSquare) << c.json;
        EXPECT_EQ(item->showStyle(), c.showStyle) << c.json;
    }
}

// Numbers in the reply arrive as texts, so a price of 79 reads as "79" and a count of 12 as "12".
// A null "love_person" gives an empty list, just like a missing one.
TEST(GoodsItemTest, TextsAndLikersComeFromTheirKeys) {
    const auto item = parsed(R"({"gid":"g","title":"T恤","price":79,"bc_reserve_price":"99",
        "point":"5","img":"http://i","photo":"http://p","link":"http://l","open_iid":"o1",
        "ad_link":"http://ad","count":12,"share_title":"st","bname":"b","tname":"t",
        "love_person":[{"uid":"7","nickname":"甲"},{"uid":"8"}]})");
    EXPECT_EQ(item->title(), "T恤");
    EXPECT_EQ(item->price(), "79");
    EXPECT_EQ(item->originalPrice(), "99");
    EXPECT_EQ(item->favCount(), "12");
    EXPECT_EQ(item->ad_link(), "http://ad");
    ASSERT_EQ(item->favUserArray().size(), 2u);
    EXPECT_EQ(item->favUserArray()[0]->userID(), "7");
    EXPECT_EQ(item->favUserArray()[1]->userID(), "8");
    EXPECT_TRUE(parsed(R"({"gid":"g","love_person":null})")->favUserArray().empty());
    EXPECT_TRUE(parsed(R"({"gid":"g"})")->pointText().has_value()) << "parsed texts are set";
}

// The source sets fields that a copy must drop, such as status 1, the selection mark and a tag, so
// a default value in the copy proves that the field was left behind.
TEST(GoodsItemTest, ACopyKeepsOnlyWhatACartNeeds) {
    const auto goods = parsed<TJGoodsItem>(R"({"gid":"g","photo":"p","price":"9","link":"l",
        "title":"t","open_iid":"o","img":"i","point":"5","share_url":"s","status":"1",
        "uid":"u","nickname":"n","size":"L","islike":"1","fav":"1"})");
    goods->setIsSel(true);
    goods->setTag("3");
    const auto copy = std::dynamic_pointer_cast<TJGoodsItem>(goods->copy());
    ASSERT_TRUE(copy) << "a recommended goods copies as one";
    // One comparison covers all the dictionary fields; the size check of 7 then makes sure that
    // none was missing from both sides.
    EXPECT_EQ(json(copy->converToDictionary()), json(goods->converToDictionary()));
    EXPECT_EQ(copy->converToDictionary().size(), 7u);
    EXPECT_EQ(copy->userID(), "u");
    // Unset and empty can only be told apart through pointText(), because share_url() below reads
    // as "" in both cases.
    EXPECT_FALSE(copy->pointText().has_value());
    EXPECT_EQ(copy->share_url(), "");
    EXPECT_EQ(copy->soldType(), 0);
    EXPECT_FALSE(copy->isSel());
    EXPECT_EQ(copy->nickname(), "");
    EXPECT_EQ(copy->size(), "");
    EXPECT_EQ(copy->type(), TJGoodsItem::kNotReviewed);
    EXPECT_FALSE(copy->isFav());
    EXPECT_EQ(copy->tag(), "");

    GoodsItem handMade;
    handMade.setGid("h");
    EXPECT_EQ(json(handMade.converToDictionary()), R"({"gid":"h"})") << "unset fields are absent";
}

// The class plays no part between goods records: plain and recommended goods with the same gid are
// equal from either side. A UserInfo is no goods record and never matches.
TEST(GoodsItemTest, EqualityIsTheGidAndAnEmptyGidEqualsNothing) {
    const auto plain = parsed(R"({"gid":"g1"})");
    const auto recommended = parsed<TJGoodsItem>(R"({"gid":"g1","uid":"9"})");
    EXPECT_TRUE(plain->isEqual(*recommended));
    EXPECT_TRUE(recommended->isEqual(*plain));
    EXPECT_FALSE(plain->isEqual(*parsed(R"({"gid":"g2"})")));
    EXPECT_FALSE(plain->isEqual(UserInfo()));

    const auto noGid = parsed("{}");
    EXPECT_FALSE(noGid->isEqual(*parsed("{}")));
    EXPECT_FALSE(noGid->isEqual(*noGid));
    EXPECT_FALSE(GoodsItem().isEqual(GoodsItem()));
}

TEST(GoodsItemTest, GidListJoinsInOrderWithoutDeduplicating) {
    const auto a = parsed(R"({"gid":"a"})");
    const auto b = parsed(R"({"gid":"b"})");
    EXPECT_EQ(GoodsItem::gidListOfGoodsArray({}), "");
    EXPECT_EQ(GoodsItem::gidListOfGoodsArray({a}), "a");
    EXPECT_EQ(GoodsItem::gidListOfGoodsArray({a, b, a}), "a,b,a");
}

// The state is the same whether "islike" comes as a text or a number. Anything other than 0, 1 or
// 2, including an empty, null or missing value, must not be mistaken for 0, which means disliked.
TEST(TJGoodsItemTest, ReviewStateReadsIslikeAndMissingIsNotReviewed) {
    struct Case {
        const char* islike;
        std::int64_t type;
    };
    const Case cases[] = {
        {R"("islike":"2")", TJGoodsItem::kNotReviewed},
        {R"("islike":"1")", TJGoodsItem::kLiked},
        {R"("islike":1)", TJGoodsItem::kLiked},
        {R"("islike":"0")", TJGoodsItem::kDisliked},
        {R"("islike":0)", TJGoodsItem::kDisliked},
        {R"("x":0)", TJGoodsItem::kNotReviewed},
        {R"("islike":"")", TJGoodsItem::kNotReviewed},
        {R"("islike":null)", TJGoodsItem::kNotReviewed},
        {R"("islike":"yes")", TJGoodsItem::kNotReviewed},
        {R"("islike":"5")", TJGoodsItem::kNotReviewed},
    };
    for (const Case& c : cases) {
        // Each fragment is put inside an object after the gid, so "x":0 becomes {"gid":"g","x":0},
        // a reply without "islike".
        const auto item = parsed<TJGoodsItem>(std::string("{\"gid\":\"g\",") + c.islike + "}");
        EXPECT_EQ(item->type(), c.type) << c.islike;
    }
    const auto item = parsed<TJGoodsItem>(
        R"({"gid":"g","uid":7,"type":"2","detailid":"d9","fav":"1","size_msg":"偏大"})");
    EXPECT_EQ(item->userID(), "7");
    EXPECT_EQ(item->source(), "2");
    EXPECT_EQ(item->detailID(), "d9");
    EXPECT_EQ(item->size_msg(), "偏大");
    EXPECT_TRUE(item->isFav());
    EXPECT_FALSE(parsed<TJGoodsItem>(R"({"fav":"yes"})")->isFav());
}

// The second argument decides between replacing (0) and appending (1): two items plus one make 3,
// then a refresh with a null list leaves none. A "nextpage" of "0" or "" ends the paging, and a
// page without "msg" clears the earlier message.
TEST(GoodsListModelTest, PagesAppendAndARefreshReplaces) {
    GoodsListModel model;
    model.parseData(wrap(R"({"data":{"nextpage":"2","msg":"共2件",
        "list":[{"gid":"a"},{"gid":"b"}]}})"),
                    0);
    EXPECT_EQ(model.msg(), "共2件");
    EXPECT_TRUE(model.hasMoreData());
    model.parseData(wrap(R"({"data":{"nextpage":"0","list":[{"gid":"c"}]}})"), 1);
    EXPECT_EQ(model.modelItemArray().size(), 3u);
    EXPECT_FALSE(model.hasMoreData());
    EXPECT_EQ(model.msg(), "");
    model.parseData(wrap(R"({"data":{"nextpage":"","list":null}})"), 0);
    EXPECT_TRUE(model.modelItemArray().empty());
    EXPECT_FALSE(model.hasMoreData());
}

// Tags restart on each page, so pages of two and one goods give 1, 2, 1. The user stays 42
// although the second page names 99, while counts and the share fields follow the latest page.
TEST(TJGoodsListModelTest, EveryPageNumbersFromOneAndKeepsTheFirstPagesUser) {
    TJGoodsListModel model;
    model.parseData(wrap(R"({"data":{"nextpage":"5","counts":"3","share_url":"su",
        "uuid_data":{"uid":"42","nickname":"林默"},
        "list":[{"gid":"a"},{"gid":"b"}]}})"),
                    0);
    ASSERT_TRUE(model.user());
    EXPECT_EQ(model.user()->userID(), "42");
    model.parseData(wrap(R"({"data":{"nextpage":"0","counts":4,
        "uuid_data":{"uid":"99"},"list":[{"gid":"c"}]}})"),
                    1);
    ASSERT_EQ(model.modelItemArray().size(), 3u);
    std::vector<std::string> tags;
    for (const auto& item : model.modelItemArray()) {
        // The static cast relies on this model building only TJGoodsItem records.
        tags.push_back(std::static_pointer_cast<TJGoodsItem>(item)->tag());
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_EQ(model.user()->userID(), "42");
    EXPECT_EQ(model.counts(), "4");
    EXPECT_EQ(model.share_url(), "") << "a next page replaces the share fields";
    EXPECT_FALSE(model.hasMoreData());
}

}  // namespace
