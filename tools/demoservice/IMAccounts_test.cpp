#include "tools/demoservice/IMAccounts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tools/demoservice/DemoService.h"

namespace demoservice {
namespace {

// The same values the client's own derivation is pinned to.
TEST(IMAccountsTest, AccountsDeriveAsTheClientDerivesThem) {
    EXPECT_EQ(IMAccounts::nameFor("abc"), "3cd24fb0d6963f7d");
    EXPECT_EQ(IMAccounts::nameFor(""), "");
    EXPECT_EQ(IMAccounts::passwordFor("3cd24fb0d6963f7d", "0123456789ABCDEF"), "415f71775a3d2735");
    EXPECT_EQ(IMAccounts::passwordFor("3cd24fb0d6963f7d", ""), "6397f91310c19b28");
}

TEST(IMAccountsTest, EverySeededPersonHasAnAccount) {
    const auto people = IMAccounts::seeded(DemoService::defaultSeedFolder(), "salt");
    ASSERT_FALSE(people.empty());
    const auto goddesses =
        std::count_if(people.begin(), people.end(), [](const auto& p) { return p.isGoddess(); });
    EXPECT_GT(goddesses, 0);
    EXPECT_LT(goddesses, static_cast<long>(people.size()));
    for (const IMAccount& person : people) {
        EXPECT_EQ(person.name, IMAccounts::nameFor(std::to_string(person.uid)));
        EXPECT_EQ(person.password, IMAccounts::passwordFor(person.name, "salt"));
        EXPECT_FALSE(person.nickname.empty());
    }
    EXPECT_THROW(IMAccounts::seeded("/nonexistent", ""), std::runtime_error);
}

}  // namespace
}  // namespace demoservice
