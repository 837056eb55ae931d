/*
 * Drives the slider with made-up touches and a clock advanced by hand, so the time held at a value
 * is exact. The drag helper plays a whole gesture, and the tests then check the final value, the
 * events the release sent and the recorded entries. The last two tests call the slider's methods
 * directly.
 */
#include "ui/AHKSlider.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/SandboxTest.h"

namespace {

// A slider 231 points wide over the values 0 to 231, so one value is one point of its width;
// the thumb's centre travels 200 points (a 31-point thumb).
class AHKSliderTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        slider = sys::View::make<AHKSlider>(sys::Rect{0, 0, 231, 31}, 4.0);
        slider->setMaximumValue(231);
        slider->addAction(sys::ControlEvent::ValueChanged, [this](sys::Control&) { ++changes; });
    }
    static sys::Touch at(double value) {
        sys::Touch touch;
        // Half a thumb, then the value's share of the 200-point travel: value 0 gives x 15.5 and
        // value 231 gives 215.5.
        touch.windowLocation = {15.5 + value * 200 / 231, 15.5};
        return touch;
    }
    // Drags from the thumb at 0 through `stops` (value, seconds held there), then releases.
    void drag(std::initializer_list<std::pair<double, double>> stops) {
        // Puts the thumb back under the first touch, so one test can drag several times.
        slider->setValue(0);
        slider->touchesBegan({at(0)});
        double last = 0;
        for (const auto& [value, held] : stops) {
            slider->touchesMoved({at(value)});
            // Time passes after the move, so it counts for the entry that move opened.
            clock().advance(held);
            last = value;
        }
        // Forgets the events of the moves, leaving only those the release sends.
        changes = 0;
        slider->touchesEnded({at(last)});
    }

    std::shared_ptr<AHKSlider> slider;
    int changes = 0;
};

TEST_F(AHKSliderTest, AReleaseNearARestingPlaceGoesBack) {
    drag({{100, 0.2}, {105, 0}});
    EXPECT_NEAR(slider->value(), 100, 1e-3);
    EXPECT_EQ(changes, 1);
    // One entry from the touch at 0 and one from each of the two moves; the release adds none.
    EXPECT_EQ(slider->entries().size(), 3u);
    EXPECT_NEAR(slider->entries()[1].duration, 0.2, 1e-6);
}

TEST_F(AHKSliderTest, AReleaseFartherAwayOrAfterAFlickStays) {
    // 120 is 20 points from the resting place, past the 12-point limit.
    drag({{100, 0.2}, {120, 0}});
    EXPECT_NEAR(slider->value(), 120, 1e-3);
    EXPECT_EQ(changes, 0);

    // Nothing held longer than 0.05 s.
    drag({{100, 0.01}, {105, 0.02}, {110, 0}});
    EXPECT_NEAR(slider->value(), 110, 1e-3);
    EXPECT_EQ(changes, 0);
}

TEST_F(AHKSliderTest, AnEmptyRangeNeverCorrects) {
    // Held for 1 second, this entry would qualify, but the range check returns before the entries
    // are read.
    slider->setEntries({{50, 0, 1}});
    slider->setMaximumValue(0);
    slider->correctValueIfNeeded();
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(AHKSliderTest, TheTrackIsAtLeastTwoPointsThick) {
    for (const auto& [thickness, drawn] :
         {std::pair{0.0, 2.0}, std::pair{1.0, 2.0}, std::pair{6.0, 6.0}}) {
        slider->setTrackHeight(thickness);
        EXPECT_EQ(slider->trackRectForBounds({0, 0, 231, 31}),
                  (sys::Rect{0, (31 - drawn) / 2, 231, drawn}));
    }
    const AHKSliderEntry entry{2.5f, 10, 0.25};
    EXPECT_EQ(entry.description(), "{value = 2.5, startingTime = 10, duration = 0.25}");
}

}  // namespace
