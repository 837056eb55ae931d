/*
 * Tests both clip players, the bubble and the circle, against a fake service that serves one short
 * clip. Layout and width are checked directly on the views. The playback tests go from a tap
 * through download, conversion and cache to the shared player, which plays one clip at a time.
 * Downloads are awaited by running the loop until a condition holds, whereas the half-second
 * preparation and the clip's length pass on the fixture's clock.
 */
#include "summon/voice/RecordPlayView.h"

#include <gtest/gtest.h>

#include <string>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioFile.h"
#include "platform/uikit/EventDispatch.h"
#include "summon/voice/AmrWavConversion.h"
#include "summon/voice/QYBlackVoiceAnimationView.h"
#include "summon/voice/QYRecordAudio.h"
#include "summon/voice/QYWhiteVoiceAnimationView.h"
#include "summon/voice/RecordPlayCircleView.h"
#include "summon/voice/VoiceTest.h"
#include "testing/FakeService.h"

namespace {

class ClipPlayersTest : public VoiceTest {
protected:
    // The clip is built as PCM, wrapped as CAF and encoded to AMR, so the widgets receive data
    // they really have to convert before playing.
    void SetUp() override {
        VoiceTest::SetUp();
        sys::PcmBuffer pcm;
        pcm.samples.assign(8000, 700);  // one second
        const sys::Data amr = wav_encode_to_amr(sys::AudioFile::encodeCaf(pcm), 1, 16).value();
        service.reply("GET", "/clip.amr", std::string(amr.begin(), amr.end()), 200, "audio/amr");
    }
    // The loop has to run once after the widget enters the window, because the loudspeakers
    // receive their frame names at layout. Without it a clip could play but its loudspeaker would
    // not animate.
    template <class Widget>
    std::shared_ptr<Widget> place(sys::Rect frame) {
        auto widget = std::make_shared<Widget>(frame);
        widget->setFilepath(service.baseUrl() + "/clip.amr");
        window->addSubview(widget);
        loop().runUntilIdle();  // the layout pass
        return widget;
    }

    testing::FakeService service;
};

TEST_F(ClipPlayersTest, BubbleLayout) {
    const auto bubble = place<RecordPlayView>({10, 10, 200, 40});
    // Vertical positions follow from the height of 40: (40 - 31) / 2 = 4.5 for the button, (40 -
    // 15) / 2 = 12.5 for the loudspeaker and the label.
    EXPECT_EQ(bubble->recordButton()->frame(), (sys::Rect{0, 4.5, 200, 31}));
    EXPECT_EQ(bubble->voiceView()->frame(), (sys::Rect{12, 12.5, 15, 15}));
    EXPECT_EQ(bubble->timeLabel()->frame(), (sys::Rect{29, 12.5, 20, 15}));
    EXPECT_EQ(bubble->timeLabel()->font().pointSize, 12);
    EXPECT_EQ(bubble->activityView()->frame(), (sys::Rect{44, 10, 20, 20}));
    EXPECT_TRUE(bubble->activityView()->isHidden());
    EXPECT_TRUE(bubble->isAdjustWidth());
    EXPECT_EQ(bubble->recordButton()->backgroundImage(), nullptr);  // set with the time

    const auto circle = place<RecordPlayCircleView>({0, 0, 44, 44});
    // In a side of 44, (44 - 15) / 2 = 14.5 and (44 - 20) / 2 = 12, and the radius is half the
    // side.
    EXPECT_EQ(circle->voiceView()->frame(), (sys::Rect{14.5, 14.5, 15, 15}));
    EXPECT_EQ(circle->activityView()->frame(), (sys::Rect{12, 12, 20, 20}));
    EXPECT_EQ(circle->layer().cornerRadius, 22);
    EXPECT_TRUE(circle->clipsToBounds());
}

TEST_F(ClipPlayersTest, BubbleWidthFollowsTheLength) {
    const auto bubble = place<RecordPlayView>({0, 0, 200, 31});
    struct Case {
        std::string time;
        bool adjust;
        double width;
    };
    // Covers both ends and the middle of the range. "2.5" rounds to 3 seconds, one step of 64 / 28
    // above the narrowest, and with adjusting off the length makes no difference.
    for (const Case& c :
         {Case{"1", true, 66}, Case{"2", true, 66}, Case{"16", true, 98}, Case{"45", true, 130},
          Case{"2.5", true, 66 + 64.0 / 28}, Case{"16", false, 66}, Case{"45", false, 66}}) {
        // The flag goes first, because setTime() reads it when it computes the width.
        bubble->setIsAdjustWidth(c.adjust);
        bubble->setTime(c.time);
        EXPECT_DOUBLE_EQ(bubble->recordButton()->frame().width(), c.width) << c.time;
        EXPECT_EQ(bubble->timeLabel()->text(), c.time + "\"");
    }
    // The highlighted state carries the same picture, so the bubble keeps its shape while pressed.
    const auto background = bubble->recordButton()->backgroundImage(sys::ControlState::Highlighted);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->name(), "msg_audiobox1");
    EXPECT_EQ(background->capInsets(), (sys::EdgeInsets{10, 40, 10, 10}));
}

TEST_F(ClipPlayersTest, LoudspeakersHaveTheirFramesOnlyOnceLaidOut) {
    auto black = std::make_shared<QYBlackVoiceAnimationView>();
    EXPECT_EQ(black->frame().size, (sys::Size{15, 15}));  // the still image's size
    // Before layout there are no frame names, so starting must leave the view still.
    black->startVoiceAnimating();
    EXPECT_FALSE(black->isAnimating());
    black->layoutIfNeeded();
    black->startVoiceAnimating();
    EXPECT_TRUE(black->isAnimating());
    EXPECT_EQ(black->animationImages().size(), 4u);
    EXPECT_EQ(black->animationDuration(), 1.0);
    black->stopVoiceAnimating();
    EXPECT_EQ(black->image()->name(), "chat_receiver_audio_playing_003");

    auto white = std::make_shared<QYWhiteVoiceAnimationView>(sys::Rect{1, 2, 30, 30});
    // A frame that is not zero is kept and not replaced by the still image's size.
    EXPECT_EQ(white->frame(), (sys::Rect{1, 2, 30, 30}));
    white->layoutIfNeeded();
    EXPECT_EQ(white->animationImageNames().front(), "volume_white_0000");
    EXPECT_EQ(white->image()->name(), "volume_white_0003");
}

TEST_F(ClipPlayersTest, TapDownloadsPlaysAndASecondBubbleOfTheSameClipStopsIt) {
    const auto first = place<RecordPlayView>({0, 100, 200, 31});
    const auto second = place<RecordPlayView>({0, 200, 200, 31});
    sys::EventDispatch::sharedInstance().tap(first->recordButton());
    EXPECT_TRUE(first->activityView()->isAnimating());
    // The indicator stopping marks the end of the download; the wait has no fixed length.
    ASSERT_TRUE(loop().runUntil([&] { return !first->activityView()->isAnimating(); }));
    EXPECT_TRUE(first->activityView()->isHidden());
    EXPECT_TRUE(std::filesystem::exists(QYRecordAudio::cacheAudioPath(first->filepath())));
    // The player exists by now but starts half a second later.
    EXPECT_FALSE(first->isPlaying());
    clock().advance(0.5);
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(first->voiceView()->isAnimating());

    sys::EventDispatch::sharedInstance().tap(second->recordButton());  // from the cache
    // A tap on another bubble with the same clip stops the one playing and does not start its own.
    // Two seconds would cover preparation and the whole clip, yet the second bubble is still
    // silent afterwards.
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FALSE(first->voiceView()->isAnimating());
    clock().advance(2);
    EXPECT_FALSE(second->isPlaying());
    // Both taps together cost one request, so the second was answered from the cache.
    EXPECT_EQ(service.requests("GET", "/clip.amr").size(), 1u);

    // Tapping again plays it to its end.
    sys::EventDispatch::sharedInstance().tap(second->recordButton());
    clock().advance(0.5);
    EXPECT_TRUE(second->isPlaying());
    // The clip lasts one second, so it ends by itself here and the loudspeaker must stop with it.
    clock().advance(1.0);
    EXPECT_FALSE(second->isPlaying());
    EXPECT_FALSE(second->voiceView()->isAnimating());
}

TEST_F(ClipPlayersTest, CircleTapPlaysAndFailuresJustStopTheIndicator) {
    const auto circle = place<RecordPlayCircleView>({100, 300, 44, 44});
    sys::EventDispatch::sharedInstance().tap(circle);
    ASSERT_TRUE(loop().runUntil([&] { return !circle->activityView()->isAnimating(); }));
    clock().advance(0.5);
    EXPECT_TRUE(circle->isPlaying());
    // Recording and playback share one audio object, and starting a recording ends the clip.
    QYRecordAudio::sharedInstance().startRecordWithFilePath(std::nullopt,
                                                            nullptr);  // a recording stops it
    EXPECT_FALSE(circle->isPlaying());

    circle->setFilepath(service.baseUrl() + "/missing.amr");
    circle->playRecord();
    ASSERT_TRUE(loop().runUntil([&] { return !circle->activityView()->isAnimating(); }));
    // Goes past the half-second preparation, so a player created by mistake would have started by
    // now.
    clock().advance(1);
    EXPECT_FALSE(circle->isPlaying());

    // With an empty path nothing is requested, so the indicator does not even begin.
    circle->setFilepath("");
    circle->playRecord();
    EXPECT_FALSE(circle->activityView()->isAnimating());
}

void signInAs(const std::string& userID) {
    auto user = std::make_shared<UserInfo>();
    user->setUserID(userID);
    // The token differs per user, so signing in as someone else changes the credentials along with
    // the id.
    user->setAccessToken("token-" + userID);
    UserCenter::sharedInstance().saveCurrentUser(user);
}

// A clip belongs to the session that asked for it: one that arrives after its listener signed
// out, or after another person signed in, plays nothing to the next person; the download's
// indicator stops all the same.
TEST_F(ClipPlayersTest, AClipArrivingAfterItsSessionEndedPlaysNothing) {
    for (const accounttest::SessionCase& c : accounttest::sessionCases([] { signInAs("1002"); })) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh session of user 1001, whatever the previous one left
        // behind.
        UserCenter::sharedInstance().logout();
        signInAs("1001");
        const auto bubble = place<RecordPlayView>({0, 100, 200, 31});
        // The previous case left the converted clip in the cache. Were it still there, the tap
        // would be served from it, and no request would reach the service to be held.
        std::filesystem::remove(QYRecordAudio::cacheAudioPath(bubble->filepath()));
        // The answer is held back so that the session can change while the download is certainly
        // under way.
        service.hold("GET", "/clip.amr");
        sys::EventDispatch::sharedInstance().tap(bubble->recordButton());
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/clip.amr") == 1; }));
        c.meanwhile();
        service.release("GET", "/clip.amr");
        // The clip is in the cache once converted; its answer is then on its way to the loop.
        ASSERT_TRUE(loop().runUntil([&] {
            return std::filesystem::exists(QYRecordAudio::cacheAudioPath(bubble->filepath()));
        }));
        // The order matters: the background queue finishes first and may post its answer to the
        // loop, which then runs it. The other way round, the answer could arrive after the checks.
        sys::DispatchQueue::global().waitUntilIdle();
        loop().runUntilIdle();
        // Without the half second of preparation even a clip that may play would not be playing
        // yet.
        clock().advance(0.5);
        EXPECT_EQ(bubble->isPlaying(), c.stands);
        EXPECT_EQ(bubble->voiceView()->isAnimating(), c.stands);
        EXPECT_TRUE(bubble->activityView()->isHidden()) << "the download's indicator stops";
        // The player is shared between the cases, so a clip still running would disturb the next
        // one.
        QYRecordAudio::sharedInstance().stopPlay();
        bubble->removeFromSuperview();
    }
    UserCenter::sharedInstance().logout();
}

}  // namespace
