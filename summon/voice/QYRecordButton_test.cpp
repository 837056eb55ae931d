/*
 * Drives the record button and the recording overlay with synthetic control events, and checks
 * what they report and show. A test sends a touch event, lets the loop run so queued work
 * finishes, moves the fixture's clock where timing matters, then looks at the collected codes and
 * the view tree. The button tests share the codes list, while the meter test calls a static
 * function and needs no view at all.
 */
#include "summon/voice/QYRecordButton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/media/AudioDevice.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/LayerAnimation.h"
#include "summon/voice/QYRecordAudio.h"
#include "summon/voice/QYRecordView.h"
#include "summon/voice/VoiceTest.h"

namespace {

class RecordWidgetsTest : public VoiceTest {
protected:
    // The callback appends to codes instead of keeping the last value, so a test compares the
    // whole history and notices a missing or doubled report.
    std::shared_ptr<QYRecordButton> makeButton() {
        auto button = std::make_shared<QYRecordButton>(
            sys::Rect{0, 0, 72, 72}, [this](std::int64_t code) { codes.push_back(code); });
        window->addSubview(button);
        return button;
    }

    std::vector<std::int64_t> codes;
};

TEST_F(RecordWidgetsTest, PressThenReleaseOutsideReportsZeroThenTwoAndEndsTheRings) {
    const auto button = makeButton();
    button->recordButton()->sendActions(sys::ControlEvent::TouchDown);
    loop().runUntilIdle();
    EXPECT_EQ(codes, (std::vector<std::int64_t>{0}));
    ASSERT_EQ(button->buttonLayer()->subviews().size(), 3u) << "three rings while held";
    // By 0.7 s the second ring must carry its single animation, which repeats until the release
    // takes the rings away.
    clock().advance(0.7);
    const auto& ring = button->buttonLayer()->subviews()[1];
    ASSERT_EQ(ring->layerAnimations().size(), 1u);
    EXPECT_EQ(ring->layerAnimations()[0].animation->repeatCount(), sys::LayerAnimation::kForever);

    button->recordButton()->sendActions(sys::ControlEvent::TouchUpOutside);
    loop().runUntilIdle();
    EXPECT_EQ(codes, (std::vector<std::int64_t>{0, 2}));
    EXPECT_TRUE(button->buttonLayer()->subviews().empty());

    // Press and release come with no loop turn between them. Both codes must still arrive in
    // order, and no ring may be left behind.
    button->recordButton()->sendActions(sys::ControlEvent::TouchDown);
    button->recordButton()->sendActions(sys::ControlEvent::TouchUpInside);
    loop().runUntilIdle();
    EXPECT_EQ(codes, (std::vector<std::int64_t>{0, 2, 0, 1}));
    EXPECT_TRUE(button->buttonLayer()->subviews().empty());
}

TEST_F(RecordWidgetsTest, RefusedMicrophoneReportsNothingAndAlertsOnEachEvent) {
    sys::AudioSession::sharedInstance().setRecordPermissionForTesting(
        sys::RecordPermission::Denied);
    const auto button = makeButton();
    button->recordButton()->sendActions(sys::ControlEvent::TouchDown);
    button->recordButton()->sendActions(sys::ControlEvent::TouchUpInside);
    loop().runUntilIdle();
    EXPECT_TRUE(codes.empty());
    EXPECT_TRUE(button->buttonLayer()->subviews().empty());
    // The newest alert is compared, since more than one may be up after two refused events.
    const auto alerts = sys::AlertView::visibleAlerts();
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.back()->message(), QYRecordAudio::kRefusalMessage);
}

TEST_F(RecordWidgetsTest, MeterBandsFollowTheLinearPeak) {
    struct Case {
        double decibels;
        int band;
    };
    // Pairs sit on either side of a band edge: a linear peak of 0.05 is band 1 and 0.0501 is band
    // 2. For -6 dB the peak is about 0.501, and 0.501 / 0.05 = 10.02 rounds up to 11.
    for (const Case& c :
         {Case{-160, 1}, Case{20 * std::log10(0.05), 1}, Case{20 * std::log10(0.0501), 2},
          Case{-6, 11}, Case{20 * std::log10(0.95), 19}, Case{20 * std::log10(0.951), 20},
          Case{0, 20}}) {
        EXPECT_EQ(QYRecordView::bandForPeakPower(c.decibels), c.band) << c.decibels;
    }
}

TEST_F(RecordWidgetsTest, OverlayFollowsTheRecordingUntilItStops) {
    auto overlay = std::make_shared<QYRecordView>(sys::Rect{90, 20, 140, 140});
    window->addSubview(overlay);
    overlay->recordButtonTouchDown();
    // One meter interval passes, so the timer ticks once and finds no recorder.
    clock().advance(0.05);
    EXPECT_EQ(overlay->volumeImageView()->image()->name(), "VoiceSearchFeedback001")
        << "no recorder: nothing to read";

    auto& audio = QYRecordAudio::sharedInstance();
    audio.startRecordWithFilePath(std::nullopt, nullptr);
    loop().runUntilIdle();
    overlay->setRecorder(audio.recorder());
    // Samples at full scale put the linear peak at about 1, which is band 20.
    sys::AudioDevice::shared().injectInput(std::vector<std::int16_t>(800, 32767));
    clock().advance(0.05);
    EXPECT_EQ(overlay->volumeImageView()->image()->name(), "VoiceSearchFeedback020");
    EXPECT_EQ(overlay->hintLabel()->text(), QYRecordView::kSlideUpHint);

    overlay->recordButtonDragOutside();
    EXPECT_EQ(overlay->hintLabel()->text(), QYRecordView::kReleaseHint);
    // Releasing stops the overlay's meter but not the recording, which the test ends itself below.
    overlay->recordButtonTouchUpInside();
    EXPECT_FALSE(overlay->isMetering());
    audio.stopRecord();
}

}  // namespace
