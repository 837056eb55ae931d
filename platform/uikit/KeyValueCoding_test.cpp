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
    EXPECT_TRUE(recordTable().setValue(record, "count", "  42 pieces"));
    EXPECT_TRUE(recordTable().setValue(record, "price", 12.5));
    EXPECT_TRUE(recordTable().setValue(record, "hidden", "YES"));
    EXPECT_TRUE(recordTable().setValue(record, "extra", extra));
    EXPECT_TRUE(recordTable().setValue(record, "custom", Value::null()));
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
    recordTable().setValue(record, "count", 3.9);
    EXPECT_EQ(record.count, 3);
    recordTable().setValue(record, "hidden", true);
    EXPECT_TRUE(record.hidden);
    recordTable().setValue(record, "hidden", Value());
    EXPECT_FALSE(record.hidden);
}

TEST(KeyValueCodingTest, IntegerFromText) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    const std::pair<const char*, std::int64_t> cases[] = {
        {"", 0},
        {"abc", 0},
        {"  42abc", 42},
        {"\t\n-17", -17},
        {"+8", 8},
        {"12.7", 12},
        {"- 5", 0},
        {"0x1F", 0},
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"99999999999999999999999", kMax},
        {"-9223372036854775808", kMin},
        {"-9223372036854775809", kMin},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(KeyValueCoding::integerValueOfText(text), expected) << '"' << text << '"';
    }
}

TEST(KeyValueCodingTest, DoubleFromText) {
    const std::pair<const char*, double> cases[] = {
        {"", 0},     {"x1", 0},     {"  3.25kg", 3.25}, {"-0.5", -0.5},
        {"+2", 2},   {"1e3", 1000}, {"1.5E-2x", 0.015}, {"7e", 7},
        {"7e+", 7},  {".5", 0.5},   {"5.", 5},          {".", 0},
        {"0x10", 0}, {"inf", 0},    {"nan", 0},         {"12,5", 12},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_DOUBLE_EQ(KeyValueCoding::doubleValueOfText(text), expected) << '"' << text << '"';
    }
    EXPECT_TRUE(std::isinf(KeyValueCoding::doubleValueOfText("1e999")));
    EXPECT_EQ(KeyValueCoding::doubleValueOfText("1e-999"), 0.0);
    EXPECT_EQ(KeyValueCoding::floatValueOfText("0.1"), 0.1f);
    EXPECT_TRUE(std::isinf(KeyValueCoding::floatValueOfText("1e39")));
}

TEST(KeyValueCodingTest, BoolFromText) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true},   {"true", true},   {"YES", true},   {"0001", true},
        {"  y", true}, {"T", true},      {"-0009", true}, {"0", false},
        {"no", false}, {"false", false}, {"", false},     {"000", false},
        {"  ", false}, {"+", false},     {"0.5", false},  {"abc", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(KeyValueCoding::boolValueOfText(text), expected) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace sys
