#include "platform/foundation/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "testing/SandboxTest.h"

namespace {

using sys::Random;

class RandomTest : public testing::SandboxTest {};

TEST_F(RandomTest, APinnedSequenceRepeatsUntilReset) {
    Random::setSequenceForTesting({7, 3});
    EXPECT_EQ(Random::uniform32(), 7u);
    EXPECT_EQ(Random::uniform32(), 3u);
    EXPECT_EQ(Random::uniform32(), 7u);

    Random::resetForTesting();
    std::set<std::uint32_t> drawn;
    for (int i = 0; i < 16; ++i) drawn.insert(Random::uniform32());
    EXPECT_GT(drawn.size(), 2u) << "the device's source is back";
}

// What must not be guessed comes from the system's source: pinning the widgets' numbers, as a
// test or anyone who saw a few of them could, predicts nothing of it.
TEST_F(RandomTest, UnguessableHexIsNotTheWidgetsSequence) {
    Random::setSequenceForTesting({7});
    const std::string first = Random::unguessableHex();
    const std::string second = Random::unguessableHex();
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(Random::uniform32(), 7u) << "the pinned sequence is left as it was";
    EXPECT_EQ(Random::unguessableHex(3).size(), 6u);
}

}  // namespace
