/*
 * Runs the memory against a store file in the test's sandbox: what makes two messages the same,
 * what outlasts closing the file, and how many messages are kept for a sender.
 */
#include "tools/demoservice/GoddessMemory.h"

#include <gtest/gtest.h>

#include "testing/SandboxTest.h"

namespace demoservice {
namespace {

class GoddessMemoryTest : public testing::SandboxTest {
protected:
    std::filesystem::path file() const { return sandbox() / "demo.sqlite"; }
};

TEST_F(GoddessMemoryTest, AMessageIsTheSenderIdAndContentAndIsRememberedByTheStore) {
    {
        // The inner scope ends the memory and then its pool, so what the second pair knows can
        // only come from the file.
        StorePool stores(file());
        GoddessMemory memory(stores);
        EXPECT_TRUE(memory.answerOnce("g", "bob", "m1", "hi"));
        EXPECT_FALSE(memory.answerOnce("g", "bob", "m1", "hi")) << "the same message again";
        EXPECT_TRUE(memory.answerOnce("g", "bob", "m1", "hello")) << "another under its id";
        EXPECT_TRUE(memory.answerOnce("g", "carol", "m1", "hi")) << "another sender's";
        EXPECT_TRUE(memory.answerOnce("h", "bob", "m1", "hi")) << "to another goddess";
        EXPECT_TRUE(memory.answerOnce("g", "bob", "", "hi"));
        EXPECT_TRUE(memory.answerOnce("g", "bob", "", "hi")) << "without an id, always new";
        EXPECT_TRUE(memory.greetOnce("g", "bob"));
        EXPECT_FALSE(memory.greetOnce("g", "bob"));
    }
    StorePool stores(file());
    GoddessMemory memory(stores);
    EXPECT_FALSE(memory.answerOnce("g", "bob", "m1", "hi")) << "after a restart";
    EXPECT_FALSE(memory.greetOnce("g", "bob")) << "after a restart";
    EXPECT_TRUE(memory.greetOnce("g", "carol"));
}

TEST_F(GoddessMemoryTest, ItKeepsTheNewestMessagesOfEachSender) {
    StorePool stores(file());
    GoddessMemory memory(stores);
    const auto n = GoddessMemory::kKeptPerSender;
    // Counts to n inclusive, which makes 1001 messages: the last one pushes out m0.
    for (std::int64_t i = 0; i <= n; ++i) {
        ASSERT_TRUE(memory.answerOnce("g", "bob", "m" + std::to_string(i), "hi"));
    }
    ASSERT_TRUE(memory.answerOnce("g", "carol", "m0", "hi"));
    // Bob's 1000 kept rows and the one of carol make n + 1.
    EXPECT_EQ(
        stores.writer().store().queryOne("SELECT COUNT(*) AS n FROM goddess_answered")->get("n"),
        sys::Value(n + 1));
    // The repeats are tried before m0, since they add no row. Answering m0 again does add one,
    // which pushes out m1, so the m1 check would fail after it.
    EXPECT_FALSE(memory.answerOnce("g", "bob", "m" + std::to_string(n), "hi"));
    EXPECT_FALSE(memory.answerOnce("g", "bob", "m1", "hi"));
    EXPECT_TRUE(memory.answerOnce("g", "bob", "m0", "hi")) << "the oldest is forgotten";
    EXPECT_FALSE(memory.answerOnce("g", "carol", "m0", "hi")) << "another sender's stays";
}

}  // namespace
}  // namespace demoservice
