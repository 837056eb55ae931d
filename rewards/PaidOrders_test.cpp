#include "rewards/PaidOrders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/foundation/Random.h"
#include "testing/SandboxTest.h"

namespace {

class PaidOrdersTest : public testing::SandboxTest {};

// Nonces and trade ids stand for money: seeing some of them, or the widgets' random numbers,
// must tell nothing of the next.
TEST_F(PaidOrdersTest, FreshIdsCannotBePredictedFromTheWidgetsNumbers) {
    sys::Random::setSequenceForTesting({0x12345678});
    std::set<std::string> ids;
    for (int drawn = 0; drawn < 4; ++drawn) {
        const std::string id = PaidOrders::freshId();
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find("87654321"), std::string::npos) << "not the pinned number: " << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 4u);
}

}  // namespace
