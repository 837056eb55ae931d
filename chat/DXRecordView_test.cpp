#include "chat/DXRecordView.h"

#include <gtest/gtest.h>

#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "testing/SandboxTest.h"

namespace {

class DXRecordViewTest : public testing::SandboxTest {};

TEST_F(DXRecordViewTest, TheLevelPicksOneOfTwentyPictures) {
    struct Case {
        double level;
        const char* image;
    };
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
    clock().advance(1);
    EXPECT_EQ(readings, 4);
}

}  // namespace
