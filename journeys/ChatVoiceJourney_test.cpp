// A man's press on the chat's record button that a second finger ends sends nothing and leaves
// the screens touchable; after he signs out, the next man on the phone sends only his own clip.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "chat/DXRecordView.h"
#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

class ChatVoiceJourney : public JourneyTest {
protected:
    // In the chat (its record mode on), a finger held on the record button until the overlay
    // shows; answers where it is.
    sys::Point holdTheRecordButton() {
        Person& me = person();
        const auto button = me.findText("按下录音");
        EXPECT_TRUE(button) << "no record button:\n" << Person::screenDump();
        if (!button) return {};
        const sys::Point at = Person::screenFrame(*button).center();
        me.press(at);
        EXPECT_TRUE(me.waitForText(DXRecordView::kSlideUpHint));
        return at;
    }

    // The lengths of the voice messages the chat's rows show ("2'").
    std::vector<std::string> voiceLengthsShown() {
        std::vector<std::string> lengths;
        for (const auto& row : person().visibleRows()) {
            for (const std::string& text : person().textsIn(row)) {
                const bool length = text.size() > 1 && text.back() == '\'' &&
                                    std::all_of(text.begin(), text.end() - 1, ::isdigit);
                if (length) lengths.push_back(text);
            }
        }
        return lengths;
    }
};

TEST_F(ChatVoiceJourney, APressEndedWithoutALiftSendsNothingAndTheNextMansClipIsHisOwn) {
    arriveHomeAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    summonWithLabelAndPickTheFirstGoddess("T恤");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.tapImage("chatBar_record"));
    me.settle();

    // He holds the button and speaks; a second finger lands on the messages above.
    holdTheRecordButton();
    ASSERT_FALSE(HasFatalFailure());
    me.wait(5);
    me.press({160, 200});
    me.release({160, 200});
    me.settle();
    EXPECT_FALSE(me.shows(DXRecordView::kSlideUpHint)) << "the overlay goes with the press";
    // He types a line after it: once his line is drawn, a clip of the ended press would have
    // been drawn before it.
    ASSERT_TRUE(me.tapImage("chatBar_keyboard"));
    me.settle();
    ASSERT_TRUE(sayInTheChat("刚才的不算"));
    ASSERT_TRUE(me.waitUntil([&] { return me.rowShowing("刚才的不算") != nullptr; }))
        << "his line is drawn:\n"
        << Person::screenDump();
    EXPECT_TRUE(voiceLengthsShown().empty()) << "nothing was sent:\n" << Person::screenDump();

    // The screens take his touches: back home, the side panel, the settings, signing out.
    ASSERT_TRUE(me.tapBackFromTheEdge());
    ASSERT_TRUE(me.waitForScreenShowing("HomeOfMensVC", "最新"));
    me.settle();
    ASSERT_TRUE(me.tapImage("bg_bar_list"));
    ASSERT_TRUE(me.waitForText("设置"));
    me.settle();
    signOutInTheSettings();
    ASSERT_FALSE(HasFatalFailure());

    // The next man: his chat's voice message is the two seconds he held the button.
    signInAgainAsMan("13800000002");
    ASSERT_FALSE(HasFatalFailure());
    summonWithLabelAndPickTheFirstGoddess("衬衫");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.tapImage("chatBar_record"));
    me.settle();
    const sys::Point at = holdTheRecordButton();
    ASSERT_FALSE(HasFatalFailure());
    me.wait(2);
    me.release(at);
    ASSERT_TRUE(me.waitUntil([&] { return me.rowShowing("2'") != nullptr; }))
        << "his own clip, two seconds long:\n"
        << Person::screenDump();
    ASSERT_TRUE(me.waitForText("收到你的语音啦，我这就去帮你挑。")) << "she got it";
    me.settle();
    EXPECT_EQ(voiceLengthsShown(), std::vector<std::string>{"2'"})
        << "no clip of the man before him:\n"
        << Person::screenDump();
}

}  // namespace
}  // namespace journeys
