/*
 * Checks how the list model takes in replies: what a new list answers, which cursors mean more
 * pages, and how a refresh differs from a next page. The helpers build reply text and wrap it as
 * the page loader does, then the tests read back ids, cursor and row count. TNListModel stands for
 * the base that reads nothing, CommonListModel for one that fills items. The second argument of
 * parseData is the request type, 0 replacing the items and 1 appending.
 */
#include "ui/TNListModel.h"

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "ui/CommonListModel.h"

namespace {

TNDataWrapper reply(std::string_view json) {
    // The decoded result is dereferenced unchecked, so json must be well-formed.
    return TNDataWrapper::dataWrapperWithObject(*sys::Json::decode(json));
}

// nextpage is pasted in as raw JSON: 3 gives a number, while a string cursor must bring its own
// quotes, as R"("a")" does.
std::string pageOfIds(std::initializer_list<int> ids, std::string_view nextpage) {
    std::string list;
    for (int id : ids) {
        if (!list.empty()) list += ",";
        list += R"({"id":)" + std::to_string(id) + "}";
    }
    return R"({"errCode":200,"data":{"nextpage":)" + std::string(nextpage) + R"(,"list":[)" + list +
           "]}}";
}

std::vector<std::string> idsOf(const TNListModel& model) {
    std::vector<std::string> ids;
    for (const auto& item : model.modelItemArray()) {
        // The cast is dereferenced at once, so the model may hold only CommonModelItem objects.
        ids.push_back(std::dynamic_pointer_cast<CommonModelItem>(item)->id());
    }
    return ids;
}

TEST(TNListModelTest, ANewListIsEmptyWithOneSection) {
    TNListModel model;
    EXPECT_EQ(model.nextPage(), "0");
    EXPECT_FALSE(model.hasMoreData());
    EXPECT_EQ(model.numOfSections(), 1);
    EXPECT_EQ(model.numOfRowsInSection(0), 0);
    EXPECT_EQ(model.itemForIndexPath(0, 0), nullptr);
    EXPECT_TRUE(model.dataOfHeaderForSection(0).isNone());
}

TEST(TNListModelTest, CursorDecidesPaging) {
    struct Case {
        std::optional<std::string> cursor;
        std::string sent;
        bool more;
    };
    // A missing, empty or "0" cursor sends "0" and ends paging; "12" is sent as it stands.
    for (const Case& c : {Case{std::nullopt, "0", false}, Case{"", "0", false},
                          Case{"0", "0", false}, Case{"12", "12", true}}) {
        TNListModel model;
        model.setNextPage(c.cursor);
        EXPECT_EQ(model.nextPage(), c.sent);
        EXPECT_EQ(model.hasMoreData(), c.more);
    }
}

TEST(TNListModelTest, TheBaseReadsNothing) {
    TNListModel model;
    // With one item already there, a count still at 1 rules out both replacing and appending the
    // reply's two.
    model.modelItemArray().push_back(std::make_shared<TNModelItem>());
    EXPECT_TRUE(model.parseData(reply(pageOfIds({1, 2}, "3")), 0));
    EXPECT_EQ(model.numOfRowsInSection(0), 1);
    EXPECT_EQ(model.nextPage(), "0");
}

TEST(TNListModelTest, RefreshReplacesAndNextPageAppends) {
    CommonListModel model;
    model.parseData(reply(pageOfIds({1, 2, 3, 4, 5}, R"("a")")), 0);
    // Copied before the refresh, so both paths start from the same five items and the refresh must
    // not reach the copy.
    CommonListModel appended = model;
    model.parseData(reply(pageOfIds({6, 7}, "3")), 0);
    EXPECT_EQ(idsOf(model), (std::vector<std::string>{"6", "7"}));
    EXPECT_EQ(model.nextPage(), "3");
    EXPECT_TRUE(model.hasMoreData());

    // Five items plus two make seven: row 6 is the last, and rows 7 and -1 give null.
    appended.parseData(reply(pageOfIds({6, 7}, R"("0")")), 1);
    EXPECT_EQ(idsOf(appended), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_FALSE(appended.hasMoreData());
    EXPECT_EQ(appended.itemForIndexPath(0, 6), appended.modelItemArray()[6]);
    EXPECT_EQ(appended.itemForIndexPath(0, 7), nullptr);
    EXPECT_EQ(appended.itemForIndexPath(0, -1), nullptr);
}

TEST(TNListModelTest, ARepliesWithoutListOrCursorEndThePaging) {
    CommonListModel model;
    model.parseData(reply(pageOfIds({1}, R"("9")")), 0);
    // Without a list, a next page keeps item 1 and still moves the cursor from "9" to "4".
    model.parseData(reply(R"({"errCode":200,"data":{"nextpage":"4"}})"), 1);
    EXPECT_EQ(idsOf(model), std::vector<std::string>{"1"});
    EXPECT_EQ(model.nextPage(), "4");

    // A refresh without data empties the list and puts the cursor back to "0".
    model.parseData(reply(R"({"errCode":200})"), 0);
    EXPECT_TRUE(model.modelItemArray().empty());
    EXPECT_FALSE(model.hasMoreData());
    EXPECT_EQ(model.nextPage(), "0");
}

}  // namespace
