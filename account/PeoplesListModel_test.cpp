/*
 * Feeds JSON replies to PeoplesListModel and checks the rows and the paging flag that result. The
 * helpers turn JSON text into the wrapper parseData takes and reduce the rows to their user IDs
 * for comparison. Both tests give a model several replies in a row, since type 0 must replace the
 * rows and type 1 must append to them.
 */
#include "account/PeoplesListModel.h"

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"

namespace {

// Text that does not decode fails the test but still yields a wrapper, around an empty value, so
// the test runs on.
TNDataWrapper wrap(std::string_view json) {
    const auto value = sys::Json::decode(json);
    EXPECT_TRUE(value.has_value()) << json;
    return TNDataWrapper::dataWrapperWithObject(value.value_or(sys::Value()));
}

std::vector<std::string> ids(const PeoplesListModel& model) {
    std::vector<std::string> result;
    // A row of another type appears in the comparison as a marker text instead of being
    // dereferenced as null.
    for (const auto& item : model.modelItemArray()) {
        const auto* person = dynamic_cast<const PeopleModelItem*>(item.get());
        result.push_back(person ? person->userID() : "<not a person>");
    }
    return result;
}

TEST(PeoplesListModelTest, RefreshReplacesAndNextPageAppends) {
    PeoplesListModel model;
    EXPECT_TRUE(model.parseData(
        wrap(R"({"data": {"nextpage": "2", "list": [{"uid": "1", "goods_like_num": "8"},
                                                     {"uid": 2}]}})"),
        0));
    EXPECT_EQ(ids(model), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(model.hasMoreData());
    const auto* first = dynamic_cast<const PeopleModelItem*>(model.modelItemArray()[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->favNumber(), "8");

    EXPECT_TRUE(model.parseData(wrap(R"({"data": {"nextpage": "0", "list": [{"uid": "3"}]}})"), 1));
    EXPECT_EQ(ids(model), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(model.hasMoreData());

    EXPECT_TRUE(model.parseData(wrap(R"({"data": {"list": [{"uid": "4"}]}})"), 0));
    EXPECT_EQ(ids(model), (std::vector<std::string>{"4"}));
}

TEST(PeoplesListModelTest, OddReplies) {
    struct Case {
        std::string_view reply;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {R"({"errCode": 200})", {}},
        {R"({"data": {"nextpage": "5", "list": "none"}})", {}},
        {R"({"data": {"list": [7, {"uid": "8"}]}})", {"", "8"}},
        // An object instead of an array: one empty row per entry.
        {R"({"data": {"list": {"a": {"uid": "1"}, "b": {"uid": "2"}}}})", {"", ""}},
    };
    for (const Case& c : cases) {
        PeoplesListModel model;
        // The model already holds the row "old", so a reply without usable rows must also clear
        // what was there.
        model.parseData(wrap(R"({"data": {"nextpage": "9", "list": [{"uid": "old"}]}})"), 0);
        EXPECT_TRUE(model.parseData(wrap(c.reply), 0));
        EXPECT_EQ(ids(model), c.ids) << c.reply;
        for (const auto& item : model.modelItemArray()) {
            EXPECT_NE(static_cast<const UserInfo&>(*item).gender(), -1) << "rows are parsed";
        }
    }
    PeoplesListModel model;
    model.parseData(wrap(R"({"data": {"nextpage": "9"}})"), 0);
    model.parseData(wrap(R"({"errCode": 200})"), 0);
    EXPECT_FALSE(model.hasMoreData()) << "a reply without data ends paging";
}

}  // namespace
