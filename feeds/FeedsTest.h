#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "platform/foundation/Json.h"
#include "shell/TNDataWrapper.h"
#include "wardrobe/WardrobeTest.h"

namespace feeds_test {

inline TNDataWrapper wrap(std::string_view json) {
    const auto value = sys::Json::decode(json);
    EXPECT_TRUE(value.has_value()) << json;
    return TNDataWrapper::dataWrapperWithObject(value.value_or(sys::Value()));
}

template <class Record>
Record parsed(std::string_view json) {
    Record record;
    record.parseData(wrap(json));
    return record;
}

// The screens of the feeds share the wardrobe's harness: the app's window and root navigator,
// the API host on a fake service, a signed-in man or goddess and the toasts.
using ScreenTest = WardrobeTest;

}  // namespace feeds_test
