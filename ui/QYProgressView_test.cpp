/*
 * Checks the fitting size both when asked for and when applied.
 */
#include "ui/QYProgressView.h"

#include <gtest/gtest.h>

#include "testing/SandboxTest.h"

namespace {

class QYProgressViewTest : public testing::SandboxTest {};

TEST_F(QYProgressViewTest, AsksForFifteenPointsAtItsOwnWidth) {
    const auto bar = sys::View::make<QYProgressView>(sys::Rect{10, 10, 180, 2});
    EXPECT_EQ(bar->sizeThatFits({500, 500}), (sys::Size{180, 15}));
    // The origin and width stay, and the height goes from 2 to 15.
    bar->sizeToFit();
    EXPECT_EQ(bar->frame(), (sys::Rect{10, 10, 180, 15}));
}

}  // namespace
