/*
 * Drives a real tile against a scripted service and checks what it shows, what it writes to the
 * record and what it asks for. The like and comment tests are tables of cases, each with a fresh
 * record and tile. The voice test holds the download back so the session can change while the clip
 * is on its way, then looks at the shared audio player.
 */
#include "homes/GoddessProfileItemView.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "account/SessionCases.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "homes/HomesTest.h"
#include "homes/ProductItem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioPlayer.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "summon/voice/AmrWavConversion.h"
#include "summon/voice/QYRecordAudio.h"
#include "summon/voice/QYWhiteVoiceAnimationView.h"

namespace {

class GoddessProfileItemViewTest : public HomesTest {
protected:
    std::shared_ptr<GoddessProfileItemView> tile(std::shared_ptr<ProductItem> show) {
        auto view = sys::View::make<GoddessProfileItemView>(sys::Rect{0, 0, 145, 295});
        view->setProductItem(std::move(show));
        return view;
    }
};

TEST_F(GoddessProfileItemViewTest, ALikeChangesTheMarkAndCountOnlyWhenTheServiceTookIt) {
    struct Case {
        bool liked;
        const char* count;
        bool ok;
        bool likedAfter;
        const char* countAfter;
    };
    // In turn: a negative count is raised to 0 before adding, 0 is not lowered by a removal, 5
    // drops to 4, and a refused like changes neither mark nor count.
    for (const Case& c : {Case{false, "-2", true, true, "1"}, Case{true, "0", true, false, "0"},
                          Case{true, "5", true, false, "4"}, Case{false, "5", false, false, "5"}}) {
        const char* reply = c.ok ? R"({"errCode": 200})" : R"({"errCode": 500, "errMsg": "忙"})";
        // Both paths get the same reply, so the record's own mark decides which one the tap uses.
        service.reply("GET", RequestManagerOfCollection::kAddPath, reply);
        service.reply("GET", RequestManagerOfCollection::kDeletePath, reply);
        auto show = std::make_shared<ProductItem>();
        show->gid = "30007";
        show->isFav = c.liked;
        show->favCount = c.count;
        const auto view = tile(show);
        view->onClickFav();
        view->onClickFav();  // a second tap while the first is on its way is ignored
        settle();
        EXPECT_EQ(show->isFav, c.likedAfter) << c.count;
        EXPECT_EQ(view->favCountLabel()->text(), c.countAfter);
    }
    // Two of the four cases start unliked, so two adds are expected although each case taps twice;
    // the refused one counts too, as it did reach the service.
    EXPECT_EQ(service.requests("GET", RequestManagerOfCollection::kAddPath).size(), 2u);
    EXPECT_EQ(
        service.requests("GET", RequestManagerOfCollection::kAddPath).front().queryValue("type"),
        "1");
}

TEST_F(GoddessProfileItemViewTest, TheTextCommentWinsOverTheVoice) {
    struct Case {
        const char* comment;
        const char* voice;
        bool commentShown;
        bool voiceShown;
    };
    // The first case has both kinds of comment and shows the text alone; the last has neither and
    // shows nothing.
    for (const Case& c : {Case{"好看", "http://v/1.amr", true, false},
                          Case{"", "http://v/1.amr", false, true}, Case{"", "", false, false}}) {
        auto show = std::make_shared<ProductItem>();
        show->comment = c.comment;
        show->voiceUrl = c.voice;
        const auto view = tile(show);
        EXPECT_EQ(!view->commentLabel()->isHidden(), c.commentShown);
        EXPECT_EQ(!view->voiceButton()->isHidden(), c.voiceShown);
        EXPECT_EQ(!view->voiceAnimation()->isHidden(), c.voiceShown);
    }
}

// Her clip plays for the one who tapped it only: downloaded after his logout, or after another
// person's sign-in, it plays for nobody.
TEST_F(GoddessProfileItemViewTest, AClipArrivingAfterItsSessionEndedPlaysNothing) {
    sys::PcmBuffer pcm;
    pcm.samples.assign(8000, 700);  // one second
    const sys::Data amr = wav_encode_to_amr(sys::AudioFile::encodeCaf(pcm), 1, 16).value();
    service.reply("GET", "/clip.amr", std::string(amr.begin(), amr.end()), 200, "audio/amr");
    auto& audio = QYRecordAudio::sharedInstance();
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([this] { signInGoddess(); })) {
        SCOPED_TRACE(c.name);
        signInMan();
        auto show = std::make_shared<ProductItem>();
        show->voiceUrl = service.baseUrl() + "/clip.amr";
        const auto view = tile(show);
        // All cases share one address and so one cache file. Left over from the case before, it
        // would make the later wait for the converted file succeed at once.
        std::filesystem::remove(QYRecordAudio::cacheAudioPath(show->voiceUrl));
        service.hold("GET", "/clip.amr");
        view->onVOiceButton();
        // The request must have reached the service before the session changes, or the case would
        // not test a change in mid-download.
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/clip.amr") == 1; }));
        c.meanwhile();
        service.release("GET", "/clip.amr");
        // The clip is in the cache once converted; its answer is then on its way to the loop.
        ASSERT_TRUE(loop().runUntil([&] {
            return std::filesystem::exists(QYRecordAudio::cacheAudioPath(show->voiceUrl));
        }));
        // Background work is drained first and the loop after it, since the former may post to the
        // latter. Half a second then passes, short enough for a one-second clip to be still
        // playing.
        sys::DispatchQueue::global().waitUntilIdle();
        loop().runUntilIdle();
        clock().advance(0.5);
        loop().runUntilIdle();
        // A missing player counts as silence, which is the expected result where the session does
        // not stand.
        EXPECT_EQ(audio.avPlayer() && audio.avPlayer()->isPlaying(), c.stands);
        // The player is shared, so it is stopped before the next case looks at it.
        audio.stopPlay();
        loop().runUntilIdle();
    }
}

}  // namespace
