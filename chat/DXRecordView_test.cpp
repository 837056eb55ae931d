/*
 * Checks the overlay alone, with a level source that counts its readings, and inside a chat, where
 * injected microphone samples drive the picture. The mapping from level to picture is static, so
 * its test needs no view. The other tests move time with clock().advance() instead of waiting,
 * which lets them check tick counts and pictures at chosen moments.
 */
#include "chat/DXRecordView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "chat/ChatScreenTest.h"
#include "chat/DXMessageToolBar.h"
#include "platform/media/AudioDevice.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace {

// Half a second of a 400 Hz tone at 8 kHz for each peak (a factor of full scale).
std::vector<std::int16_t> tones(std::initializer_list<double> peaks) {
    std::vector<std::int16_t> out;
    for (const double peak : peaks) {
        // At 8000 samples a second, 4000 samples last 0.5 s and one cycle takes 20. Sample 5 of a
        // cycle meets the crest, so the stated peak is really reached. Peaks must stay below 1,
        // because 32768 itself does not fit in 16 signed bits.
        for (int i = 0; i < 4000; ++i) {
            out.push_back(static_cast<std::int16_t>(
                std::lround(32768 * peak * std::sin(2 * std::numbers::pi * 400 * i / 8000.0))));
        }
    }
    return out;
}

class DXRecordViewTest : public testing::SandboxTest {};

TEST_F(DXRecordViewTest, TheLevelPicksOneOfTwentyPictures) {
    struct Case {
        double level;
        const char* image;
    };
    // The cases sit on both sides of the band edges: 0.05 / 0.05 = 1 gives 002, while 0.051 / 0.05
    // = 1.02 rounds up to 2 and gives 003. 0.90 still belongs to 019, since only levels above it
    // take the last picture.
    for (const Case& c :
         {Case{-1, "VoiceSearchFeedback001"}, Case{0, "VoiceSearchFeedback001"},
          Case{0.01, "VoiceSearchFeedback002"}, Case{0.05, "VoiceSearchFeedback002"},
          Case{0.051, "VoiceSearchFeedback003"}, Case{0.5, "VoiceSearchFeedback011"},
          Case{0.88, "VoiceSearchFeedback019"}, Case{0.90, "VoiceSearchFeedback019"},
          Case{0.93, "VoiceSearchFeedback020"}, Case{1, "VoiceSearchFeedback020"}}) {
        EXPECT_EQ(DXRecordView::imageNameForLevel(c.level), c.image) << c.level;
    }
}

TEST_F(DXRecordViewTest, TheHintFollowsTheFingerAndTheMeterRunsWhilePressed) {
    const auto overlay = sys::View::make<DXRecordView>(sys::Rect{90, 130, 140, 140});
    int readings = 0;
    overlay->setLevelSource([&] { return ++readings, 0.5; });
    overlay->recordButtonTouchDown();
    EXPECT_TRUE(overlay->isRecording());
    // 0.2 s holds four ticks of 0.05 s, and each tick reads the source once.
    clock().advance(0.2);
    EXPECT_EQ(readings, 4);
    overlay->recordButtonDragOutside();
    EXPECT_EQ(overlay->hintLabel()->text(), DXRecordView::kReleaseHint);
    EXPECT_EQ(overlay->hintLabel()->backgroundColor(), sys::Color::rgb255(255, 0, 0));
    overlay->recordButtonDragInside();
    EXPECT_EQ(overlay->hintLabel()->text(), DXRecordView::kSlideUpHint);
    EXPECT_EQ(overlay->hintLabel()->backgroundColor(), sys::Color::clear());
    overlay->recordButtonTouchUpInside();
    EXPECT_FALSE(overlay->isRecording());
    // A whole second after the release adds no reading, which shows that the timer has stopped and
    // not just that isRecording() changed.
    clock().advance(1);
    EXPECT_EQ(readings, 4);
}

class DXRecordViewInChatTest : public ChatScreenTest {};

// The chat's own overlay, with nothing set on it, follows what the microphone hears.
TEST_F(DXRecordViewInChatTest, TheOverlayShowsTheLevelOfTheRunningRecording) {
    const auto chat = openChat();
    const auto& overlay = chat->chatToolBar()->recordView();
    sys::AudioDevice::shared().injectInput(tones({0.32, 0.72, 0.97}));
    chat->chatToolBar()->recordButton()->sendActions(sys::ControlEvent::TouchDown);
    loop().runUntilIdle();
    ASSERT_TRUE(sys::AudioDeviceService::shared().isRecording());
    struct Case {
        double at;
        const char* image;
    };
    double now = 0;
    // The first three times fall in the middle of the half-second tones. 0.32 / 0.05 = 6.4 rounds
    // up to 7 and gives 008, 0.72 / 0.05 = 14.4 gives 016, and 0.97 is above 0.90. Silence shows
    // 002 rather than 001 because the level stays above 0 during a recording.
    for (const Case c : {Case{0.25, "VoiceSearchFeedback008"}, Case{0.75, "VoiceSearchFeedback016"},
                         Case{1.25, "VoiceSearchFeedback020"},
                         Case{1.75, "VoiceSearchFeedback002"}}) {  // silence after the tones
        // The cases hold times since the press, so the clock moves by the difference from the last
        // one.
        clock().advance(c.at - now);
        now = c.at;
        ASSERT_TRUE(overlay->levelImageView()->image()) << c.at;
        EXPECT_EQ(overlay->levelImageView()->image()->name(), c.image) << c.at;
    }
    chat->chatToolBar()->recordButton()->sendActions(sys::ControlEvent::TouchUpOutside);
    loop().runUntilIdle();
}

}  // namespace
