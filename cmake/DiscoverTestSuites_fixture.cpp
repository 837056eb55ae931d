// The suites cmake/DiscoverTestSuites_test.sh registers and runs: each kind of outcome a suite
// can have. Some fail on purpose; the program is built for that test alone and never registered.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(Pass, A) {}
TEST(Pass, SeesTheEnvironmentOfItsRegistration) {
    const char* mark = std::getenv("FIXTURE_MARK");
    EXPECT_STREQ(mark ? mark : "", "set");
}
TEST(Fail, Ok) {}
TEST(Fail, Bad) {
    FAIL() << "the bad one";
}
TEST(AllSkip, A) {
    GTEST_SKIP() << "not here";
}
TEST(AllSkip, B) {
    GTEST_SKIP() << "not here";
}
TEST(SkipAndFail, Skip) {
    GTEST_SKIP() << "not here";
}
TEST(SkipAndFail, Bad) {
    FAIL() << "failed beside a skip";
}
TEST(SkipAndPass, Skip) {
    GTEST_SKIP() << "not here";
}
TEST(SkipAndPass, Ok) {}
TEST(Crash, Abort) {
    std::abort();
}
TEST(DISABLED_Off, A) {
    FAIL() << "a disabled suite ran";
}
TEST(AllOff, DISABLED_A) {
    FAIL() << "a disabled test ran";
}
TEST(SomeOff, DISABLED_A) {
    FAIL() << "a disabled test ran";
}
TEST(SomeOff, On) {}

// Parameters whose printed values hold what CMake lists and bracket arguments do not survive.
class Param : public testing::TestWithParam<std::string> {};
TEST_P(Param, IsNotBad) {
    EXPECT_NE(GetParam(), "bad]=]");
}
INSTANTIATE_TEST_SUITE_P(Good, Param, testing::Values("a;[b", "]==]"));
INSTANTIATE_TEST_SUITE_P(Bad, Param, testing::Values("bad]=]"));

template <typename T>
class Typed : public testing::Test {};
using TypedTypes = testing::Types<int, char>;
TYPED_TEST_SUITE(Typed, TypedTypes);
TYPED_TEST(Typed, Runs) {}
