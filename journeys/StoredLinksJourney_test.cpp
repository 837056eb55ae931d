// What the app stored of the demo service outlives the service's run: once the service starts
// again (on the port it had, with its data), an earlier voice clip plays and the picture of a
// notice it sent before is drawn.
#include <algorithm>
#include <string>

#include "chat/SmsListVC.h"
#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

// The speaker drawn in his voice clip's bubble while it rests.
constexpr const char* kHisClipSpeaker = "chat_sender_audio_playing_full";

class StoredLinksJourney : public JourneyTest {
protected:
    // In a chat with a goddess he picked, he sends a clip of `seconds` seconds by voice, and
    // she answers it.
    void sendAClip(int seconds) {
        Person& me = person();
        ASSERT_TRUE(me.tapImage("chatBar_record"));
        me.settle();
        ASSERT_TRUE(me.holdText("按下录音", seconds));
        ASSERT_TRUE(me.waitUntil([&] {
            return me.rowShowing(std::to_string(seconds) + "'") != nullptr;
        })) << Person::screenDump();
        ASSERT_TRUE(me.waitUntil([&] {
            return std::ranges::count(me.textsIn(me.lastRow()),
                                      "收到你的语音啦，我这就去帮你挑。") == 1;
        })) << "her answer to his voice is the newest row:\n"
            << Person::screenDump();
    }

    // Taps the speaker of his clip where it shows (the bubble over it takes the tap).
    bool tapHisClip() {
        Person& me = person();
        if (!me.waitUntil([&] { return me.picturesShown(kHisClipSpeaker) == 1; })) {
            ADD_FAILURE() << "his clip does not show:\n" << Person::screenDump();
            return false;
        }
        me.tapAt(Person::screenFrame(*me.picturesShowing(kHisClipSpeaker).front()).center());
        return true;
    }

    // Whether a picture the service drew shows in `rect` (an empty box is one or two colours).
    static bool picturedIn(const sys::Rect& rect) { return Person::distinctColours(rect) > 8; }
};

TEST_F(StoredLinksJourney, AfterTheServiceStartsAgainAnEarlierClipPlaysAndANoticeShowsItsPicture) {
    arriveHomeAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    summonWithLabelAndPickTheFirstGoddess("T恤");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.waitForText("我想买件：T恤"));
    me.settle();
    sendAClip(2);
    ASSERT_FALSE(HasFatalFailure());
    Person::keepScreen("links_01_clip_sent");

    services().restartService();
    ASSERT_FALSE(HasFatalFailure());

    // The clip he sent before plays: its speaker moves and it is heard.
    ASSERT_TRUE(tapHisClip());
    EXPECT_TRUE(me.waitUntil([&] { return secondsPlayed() > 1.5; })) << "his clip was played";
    EXPECT_FALSE(me.shows(SmsListVC::kVoiceDownloadFailedHint));
    me.settle();

    // The notices the service sent before: the promotion's picture is drawn.
    ASSERT_TRUE(me.tapBackFromTheEdge());
    ASSERT_TRUE(me.waitForScreen("HomeOfMensVC"));
    me.settle();
    ASSERT_TRUE(me.tapAnyImage({"icon_message", "icon_message_blue"}));
    ASSERT_TRUE(me.waitForText("系统通知"));
    me.settle();
    ASSERT_TRUE(me.tapText("系统通知"));
    ASSERT_TRUE(me.waitForScreen("SysListVC"));
    ASSERT_TRUE(me.waitForTextContaining("春装搭配节开始啦"));
    const auto pictured = [&] {
        const auto notice = me.rowShowing("春装搭配节");
        if (!notice) return false;
        const auto photos = me.photosIn(notice);
        return !photos.empty() && picturedIn(Person::screenFrame(*photos.front()));
    };
    EXPECT_TRUE(me.waitUntil(pictured)) << "the promotion's picture is drawn:\n"
                                        << Person::screenDump();
    me.settle();
    Person::keepScreen("links_02_notices");
}

}  // namespace
}  // namespace journeys
