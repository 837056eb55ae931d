/*
 * Fills a plain struct by property name and checks what lands in its members. The table holds one
 * member for each kind of conversion plus a hand-written setter that counts its calls. Both tests
 * share that table, and each brings its own Record.
 */
#include "platform/uikit/KeyValueCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sys {
namespace {

struct Record {
    std::string name;
    std::int64_t count = 0;
    double price = 0;
    bool hidden = false;
    Value extra;
    int setterCalls = 0;
};

// Built on the first call and then shared; it holds member pointers and no record, so one test
// cannot affect another through it.
const KeyValueCoding::Table<Record>& recordTable() {
    static const KeyValueCoding::Table<Record> table{
        {"name", KeyValueCoding::property(&Record::name)},
        {"count", KeyValueCoding::property(&Record::count)},
        {"price", KeyValueCoding::property(&Record::price)},
        {"hidden", KeyValueCoding::property(&Record::hidden)},
        {"extra", KeyValueCoding::property(&Record::extra)},
        {"custom", [](Record& r, const Value&) { ++r.setterCalls; }},
    };
    return table;
}

TEST(KeyValueCodingTest, SetsKnownKeysAndRefusesUnknownOnes) {
    Record record;
    const auto extra = Value::dictionary({{"k", 1}});
    EXPECT_TRUE(recordTable().setValue(record, "name", "衬衫"));
    // Leading spaces are skipped and reading stops at the first character that is no digit, which
    // leaves 42.
    EXPECT_TRUE(recordTable().setValue(record, "count", "  42 pieces"));
    EXPECT_TRUE(recordTable().setValue(record, "price", 12.5));
    EXPECT_TRUE(recordTable().setValue(record, "hidden", "YES"));
    EXPECT_TRUE(recordTable().setValue(record, "extra", extra));
    EXPECT_TRUE(recordTable().setValue(record, "custom", Value::null()));
    // Keys match by exact case, so the name set above stays.
    EXPECT_FALSE(recordTable().setValue(record, "Name", "other"));
    EXPECT_FALSE(recordTable().contains("unknown"));

    EXPECT_EQ(record.name, "衬衫");
    EXPECT_EQ(record.count, 42);
    EXPECT_DOUBLE_EQ(record.price, 12.5);
    EXPECT_TRUE(record.hidden);
    EXPECT_TRUE(record.extra.isSame(extra));
    EXPECT_EQ(record.setterCalls, 1);
}

TEST(KeyValueCodingTest, ConvertsValuesOfTheWrongKindToEmptyOnes) {
    Record record;
    recordTable().setValue(record, "name", 7);
    EXPECT_EQ(record.name, "7");
    recordTable().setValue(record, "name", Value::null());
    EXPECT_EQ(record.name, "");
    recordTable().setValue(record, "count", Value::array({1}));
    EXPECT_EQ(record.count, 0);
    // The fraction is cut off, not rounded: 3.9 gives 3.
    recordTable().setValue(record, "count", 3.9);
    EXPECT_EQ(record.count, 3);
    recordTable().setValue(record, "hidden", true);
    EXPECT_TRUE(record.hidden);
    // hidden is true from the step before, so this shows that an empty value overwrites the member
    // rather than being skipped.
    recordTable().setValue(record, "hidden", Value());
    EXPECT_FALSE(record.hidden);
}

}  // namespace
}  // namespace sys
