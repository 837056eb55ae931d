/*
 * Feeds JSON replies to the goddess's and the man's list models and reads back the rows and the
 * user. page writes a reply from a few ids, and rows turns the model's rows into lists of ids, so
 * a pairing can be compared at a glance. The second argument of parseData matters: 0 starts the
 * list again, while the 1 used here adds to it.
 */
#include "homes/ProfileListModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "homes/GoddessProfileModel.h"
#include "homes/NormalUserProfileModel.h"
#include "platform/foundation/Json.h"

namespace {

// A page of a goddess's shows: her fields, her family's avatars, the shows with these ids.
TNDataWrapper page(const std::vector<int>& sids, const std::string& nextpage,
                   const std::string& nickname = "叶知秋") {
    // A comma goes before each record but the first, so no ids at all give the valid empty list
    // "[]".
    std::string list;
    for (const int sid : sids) {
        if (!list.empty()) list += ",";
        list += R"({"sid": ")" + std::to_string(sid) + R"(", "count": "3", "fav": "1"})";
    }
    const std::string json =
        R"({"errCode": 200, "data": {"uid": "2002", "sex": "0", "nickname": ")" + nickname +
        R"(", "buyer_num": "23", "family": ["http://a/1.png",)"
        R"( "http://a/2.png"], "nextpage": ")" +
        nextpage + R"(", "list": [)" + list + "]}}";
    // The decoded value is used unchecked, so an id or name that breaks the JSON would break the
    // test itself.
    return TNDataWrapper::dataWrapperWithObject(*sys::Json::decode(json));
}

// The rows as the ids of their shows.
std::vector<std::vector<std::string>> rows(const GoddessProfileModel& model) {
    // The static cast relies on this model making all its rows as GoddessProfileItem.
    std::vector<std::vector<std::string>> out;
    for (const auto& item : model.modelItemArray()) {
        std::vector<std::string> ids;
        for (const auto& show : std::static_pointer_cast<GoddessProfileItem>(item)->items) {
            ids.push_back(show->productID);
        }
        out.push_back(ids);
    }
    return out;
}

TEST(ProfileListModelTest, PairsShowsOverPagesAndReadsTheUserOfEveryPage) {
    GoddessProfileModel model;
    // Three shows make the rows {1, 2} and {3}, which leaves a half-filled row for the next page.
    ASSERT_TRUE(model.parseData(page({1, 2, 3}, "3"), 0));
    EXPECT_TRUE(model.hasMoreData());
    EXPECT_EQ(model.userInfo()->nickName(), "叶知秋");
    EXPECT_EQ(model.userInfo()->family().size(), 2u);
    EXPECT_EQ(model.userInfo()->family()[1]->avatarUrl(), "http://a/2.png");
    EXPECT_EQ(model.userInfo()->buyer_num(), 23);

    // The records 1 to 3 stay and 4 and 5 follow. Show 4 is then at index 3, an odd one, so it
    // joins 3 in the second row, and 5 opens a third.
    model.parseData(page({4, 5}, "0", "知秋"), 1);
    EXPECT_EQ(rows(model), (std::vector<std::vector<std::string>>{{"1", "2"}, {"3", "4"}, {"5"}}))
        << "the next page's first show fills the last row";
    // A next page of "0" ends the list, whereas the "3" of the first page promised more.
    EXPECT_FALSE(model.hasMoreData());
    EXPECT_EQ(model.userInfo()->nickName(), "知秋");
    // The cast's pointer is temporary, but the model still owns the row, so the reference to its
    // first show stays valid.
    const auto& show =
        std::static_pointer_cast<GoddessProfileItem>(model.modelItemArray()[0])->items.front();
    EXPECT_TRUE(show->isFav);
    EXPECT_EQ(show->favCount, "3");
}

TEST(ProfileListModelTest, ARefreshReplacesTheRowsAndAnEmptyOneClearsThem) {
    GoddessProfileModel model;
    model.parseData(page({1, 2, 3}, "3"), 0);
    // Type 0 drops the old records before reading, so 7 stands alone and does not fill the gap
    // beside 3.
    model.parseData(page({7}, "0"), 0);
    EXPECT_EQ(rows(model), (std::vector<std::vector<std::string>>{{"7"}}));
    // The reply has no records but still carries the user, so the rows go while the new nickname
    // is taken over.
    model.parseData(page({}, "0", "新名字"), 0);
    EXPECT_TRUE(model.modelItemArray().empty()) << "she has no shows left";
    EXPECT_EQ(model.userInfo()->nickName(), "新名字");
}

// Three goods give two rows, the second with one item. The reply has no "family" key, which must
// give an empty family and not an error.
TEST(ProfileListModelTest, AMansModelPairsHisGoods) {
    NormalUserProfileModel model;
    const auto reply = sys::Json::decode(
        R"({"data": {"uid": "1001", "sex": "1", "nextpage": "0", "list": [)"
        R"({"gid": "30007", "uid": "2002", "nickname": "叶知秋"}, {"gid": "30012"},)"
        R"( {"gid": "30020"}]}})");
    model.parseData(TNDataWrapper::dataWrapperWithObject(*reply), 0);
    ASSERT_EQ(model.modelItemArray().size(), 2u);
    const auto& first = std::static_pointer_cast<MensProfileItem>(model.modelItemArray()[0]);
    EXPECT_EQ(first->items[0]->nickname(), "叶知秋");
    EXPECT_EQ(first->items[1]->gid(), "30012");
    EXPECT_TRUE(model.userInfo()->family().empty());
}

}  // namespace
