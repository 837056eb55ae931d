/*
 * Checks how a CommonModelItem is read from JSON and when two items count as equal. The helper
 * builds items from an id and a name, and the equality cases run through one table.
 */
#include "ui/CommonModelItem.h"

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "ui/TNListModel.h"

namespace {

std::shared_ptr<CommonModelItem> item(std::string id, std::string name) {
    auto result = std::make_shared<CommonModelItem>();
    result->setId(std::move(id));
    result->setName(std::move(name));
    return result;
}

TEST(CommonModelItemTest, ReadsIdNameAndPhotoAsText) {
    CommonModelItem parsed;
    // The numeric id 15 must come out as the text "15". "serialNum" and "content" are present in
    // the JSON to show that parseData leaves both fields at their defaults, and "photo" is absent
    // to show that a missing key reads as "".
    parsed.parseData(TNDataWrapper::dataWrapperWithObject(
        *sys::Json::decode(R"({"id":15,"name":"支付宝","serialNum":3,"content":"c"})")));
    EXPECT_EQ(parsed.id(), "15");
    EXPECT_EQ(parsed.name(), "支付宝");
    EXPECT_EQ(parsed.photo(), "");
    EXPECT_EQ(parsed.serialNum(), 0);
    EXPECT_EQ(parsed.content(), "");
    EXPECT_FALSE(parsed.isSel());
}

TEST(CommonModelItemTest, EqualByIdOrByName) {
    struct Case {
        std::string id1, name1, id2, name2;
        bool equal;
    };
    const Case cases[] = {
        {"1", "a", "1", "b", true},
        {"1", "a", "2", "a", true},
        {"1", "a", "2", "b", false},
        // An empty id or name identifies nothing: items without them are not all one item.
        {"", "", "", "", false},
        {"", "a", "", "b", false},
        {"1", "", "2", "", false},
        {"", "a", "1", "a", true},
    };
    for (const Case& c : cases) {
        const auto first = item(c.id1, c.name1);
        const auto second = item(c.id2, c.name2);
        EXPECT_EQ(first->isEqual(*second), c.equal)
            << c.id1 << "/" << c.name1 << " vs " << c.id2 << "/" << c.name2;
        // Equality must give the same answer from either side, so each case is also run reversed.
        EXPECT_EQ(second->isEqual(*first), c.equal);
    }
}

TEST(CommonModelItemTest, NeverEqualToAnotherKindOfObject) {
    const auto first = item("1", "a");
    TNListModel list;
    EXPECT_FALSE(first->isEqual(list));
    // SelModelItem is the base class, so this shows that sharing a base is not enough.
    SelModelItem plain;
    EXPECT_FALSE(first->isEqual(plain));
}

}  // namespace
