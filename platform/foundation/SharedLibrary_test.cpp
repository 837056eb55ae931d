/*
 * Opens real libraries through the system loader and checks what bind() leaves in the function
 * pointer and what complete() and error() then answer. Relies on libc.so.6 being present.
 */
#include "platform/foundation/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using sys::SharedLibrary;

TEST(SharedLibraryTest, BindsTheFunctionsOfALibraryOpenedByItsName) {
    SharedLibrary library("libc.so.6");
    decltype(&std::strlen) length = nullptr;
    library.bind(length, "strlen");
    ASSERT_TRUE(library.complete()) << library.error();
    EXPECT_EQ(length("four"), 4u);
}

TEST(SharedLibraryTest, AMissingLibraryOrFunctionLeavesItIncompleteWithTheLoadersReason) {
    // The first case fails in dlopen, the second in dlsym on a library that did open.
    const struct {
        const char* soname;
        const char* function;
        const char* missing;  // what the reason names
    } cases[] = {{"libdrapolix-none.so.1", "strlen", "libdrapolix-none.so.1"},
                 {"libc.so.6", "drapolix_none", "drapolix_none"}};
    for (const auto& c : cases) {
        SharedLibrary library(c.soname);
        // Starts non-null, so a null afterwards proves that bind() overwrote it.
        decltype(&std::strlen) function = &std::strlen;
        library.bind(function, c.function);
        EXPECT_EQ(function, nullptr) << c.missing;
        EXPECT_FALSE(library.complete()) << c.missing;
        EXPECT_NE(library.error().find(c.missing), std::string::npos) << library.error();
    }
}

}  // namespace
