/*
 * Checks how encoded text is sorted into plain values, arrays and dictionaries, and that a second
 * plain value under one key is refused while the first stays.
 */
#include "tools/demoservice/FormParams.h"

#include <gtest/gtest.h>

#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"

namespace demoservice {
namespace {

TEST(FormParamsTest, KeepsArraysAndDictionariesApartFromPlainValues) {
    FormParams params;
    // What the client's encoder writes for {"title": "a b+c", "ids": ["1", "2"],
    // "size": {"top": "M", "shoe": "42"}, "empty": ""}.
    params.addUrlEncoded(
        "title=a%20b%2Bc&ids%5B%5D=1&ids%5B%5D=2&size%5Btop%5D=M&size%5Bshoe%5D=42&empty=&flag");

    EXPECT_EQ(params.plain(), (std::map<std::string, std::string>{
                                  {"title", "a b+c"}, {"empty", ""}, {"flag", ""}}));
    EXPECT_EQ(params.list("ids"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(params.dictionary("size"),
              (std::map<std::string, std::string>{{"shoe", "42"}, {"top", "M"}}));
    // Both kinds share one list, so each lookup must pass over the other's form: "size[top]" is no
    // array item, and "ids[]" has no sub-key.
    EXPECT_TRUE(params.list("size").empty());
    EXPECT_TRUE(params.dictionary("ids").empty());
    EXPECT_EQ(params.find("missing"), std::nullopt);
}

TEST(FormParamsTest, APlainKeyMayComeOnlyOnce) {
    FormParams params;
    // The repeated b[] goes through, as only plain keys are checked for repeats.
    params.addUrlEncoded("a=1&b[]=x&b[]=y");
    try {
        params.add("a", "2");
        FAIL() << "a repeated key must be refused";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.code(), kBadRequest);
    }
    // add() throws before it inserts, so the first value is untouched.
    EXPECT_EQ(params.find("a"), "1");
}

}  // namespace
}  // namespace demoservice
