#include "platform/foundation/Random.h"

#include <gtest/gtest.h>

#include <set>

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

}  // namespace
