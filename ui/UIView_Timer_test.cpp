/*
 * Drives a repeating timer with the fake clock, first while its view lives and then after the view
 * is gone.
 */
#include "ui/UIView_Timer.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/SandboxTest.h"

namespace {

class TickingView : public sys::View {
public:
    using sys::View::View;
    void tick() { ++ticks; }
    int ticks = 0;
};

class ViewTimerTest : public testing::SandboxTest {};

TEST_F(ViewTimerTest, TicksWhileTheViewLivesThenStopsAndLetsItGo) {
    auto view = sys::View::make<TickingView>(sys::Rect{0, 0, 10, 10});
    const std::weak_ptr<TickingView> watched = view;
    const auto timer = scheduleRepeatingTimer(*view, 1.0, &TickingView::tick);
    // Firings fall at 1 s and 2 s. The view goes at 2.5 s, so the later advance to 3.5 s crosses
    // the firing at 3 s, where the timer finds no view and invalidates itself.
    clock().advance(2.5);
    EXPECT_EQ(view->ticks, 2);

    view.reset();
    EXPECT_TRUE(watched.expired()) << "the timer holds the view weakly";
    EXPECT_TRUE(timer->isValid()) << "it learns at its next firing";
    clock().advance(1);
    EXPECT_FALSE(timer->isValid()) << "the view gone, the timer stops itself";
}

}  // namespace
