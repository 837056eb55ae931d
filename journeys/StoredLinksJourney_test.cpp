// What the app stored of the demo service outlives the service's run: a voice clip that reached
// him while the service was down plays from the service's link once the service is back (on the
// port it had, with its data), and the picture of a notice it sent before is drawn.
#include <string>

#include "chat/SmsListVC.h"
#include "journeys/JourneyTest.h"
#include "journeys/SecondPhone.h"

namespace journeys {
namespace {

// The speaker drawn in a clip's bubble from the other side while it rests.
constexpr const char* kHerClipSpeaker = "chat_receiver_audio_playing_full";
// The goddess who sends him a clip from her own phone, and the man at the window.
constexpr const char* kHerMobile = "13900000001";
constexpr const char* kHerName = "苏小暖";
constexpr const char* kHisUid = "1001";
constexpr const char* kHisName = "林默";
constexpr int kClipSeconds = 3;

class StoredLinksJourney : public JourneyTest {
protected:
    // Taps the speaker of her clip where it shows (the bubble over it takes the tap).
    bool tapHerClip() {
        Person& me = person();
        if (!me.waitUntil([&] { return me.picturesShown(kHerClipSpeaker) == 1; })) {
            ADD_FAILURE() << "her clip does not show:\n" << Person::screenDump();
            return false;
        }
        me.tapAt(Person::screenFrame(*me.picturesShowing(kHerClipSpeaker).front()).center());
        return true;
    }

    // Whether a picture the service drew shows in `rect` (an empty box is one or two colours).
    static bool picturedIn(const sys::Rect& rect) { return Person::distinctColours(rect) > 8; }
};

TEST_F(StoredLinksJourney, AfterTheServiceStartsAgainAnEarlierClipPlaysAndANoticeShowsItsPicture) {
    arriveHomeAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // She records a clip for him on her phone, which uploads it to the service; the service goes
    // down before her message reaches him, so his phone cannot fetch the clip when it comes.
    SecondPhone hers(services(), me, sandbox() / "her-phone");
    ASSERT_TRUE(hers.uploadAClip(kHerMobile, kHisUid, kHisName, kClipSeconds));
    services().stopService();
    ASSERT_TRUE(hers.sendTheClip());
    ASSERT_TRUE(me.tapAnyImage({"icon_message", "icon_message_blue"}));
    ASSERT_TRUE(me.waitForScreen("MensMessageListVC"));
    ASSERT_TRUE(me.waitForText(kHerName));
    me.settle();
    Person::keepScreen("links_01_her_message");

    services().startServiceAgain();
    ASSERT_FALSE(HasFatalFailure());

    // Her clip: his first tap has it fetched from the service's link, as the hint says; his next
    // tap plays it: it is heard.
    ASSERT_TRUE(me.tapText(kHerName));
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    ASSERT_TRUE(me.waitUntil([&] {
        return me.rowShowing(std::to_string(kClipSeconds) + "'") != nullptr;
    })) << Person::screenDump();
    me.settle();
    ASSERT_TRUE(tapHerClip());
    ASSERT_TRUE(me.waitForText(SmsListVC::kVoiceDownloadingHint));
    ASSERT_TRUE(me.waitUntil([&] { return !me.shows(SmsListVC::kVoiceDownloadingHint); }));
    EXPECT_FALSE(me.shows(SmsListVC::kVoiceDownloadFailedHint));
    ASSERT_TRUE(tapHerClip());
    EXPECT_TRUE(me.waitUntil([&] { return secondsPlayed() > kClipSeconds - 0.5; }))
        << "her clip was played:\n"
        << Person::screenDump();
    EXPECT_FALSE(me.shows(SmsListVC::kVoiceDownloadFailedHint));
    me.settle();
    Person::keepScreen("links_02_clip_played");

    // The notices the service sent before: the promotion's picture is drawn.
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("MensMessageListVC", "苏小暖"));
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
    Person::keepScreen("links_03_notices");
}

}  // namespace
}  // namespace journeys
