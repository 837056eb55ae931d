// A man chats with a goddess while the IM server has trouble, and the chat heals by itself:
// - the server stays away longer than the app keeps reconnecting: a message he writes after
//   that fails, and once the server is back his tap on its resend mark sends it, and her answer
//   shows below it;
// - the server stands still, past the time a confirmation may take: his message shows on its
//   way, never failed, and ends sent once the server goes on.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "chat/SmsListRightCell.h"
#include "journeys/JourneyTest.h"
#include "platform/kits/im/XmppTransport.h"

namespace journeys {
namespace {

constexpr const char* kGiveUpSetting = "DRAPOLIX_IM_RECONNECT_GIVE_UP";
// Seconds of the app's clock after which reconnecting gives up: short, so the journey passes it.
constexpr double kGiveUpSeconds = 20;
// The demo goddess's answer to a text once she has greeted him (the service's script).
constexpr const char* kHerPicks = "看看我帮你挑的3件衣服";

class ChatJourney : public JourneyTest {
protected:
    // How many times the service logged a goddess coming online, in its log from `from` on.
    std::size_t goddessesOnline(std::size_t from = 0) {
        std::istringstream lines(services().log().substr(from));
        std::size_t count = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("IM: goddess ") && line.ends_with(" is online")) ++count;
        }
        return count;
    }

    bool rowShows(const std::string& text, const char* mark) {
        return person().findTextInRowShowing(text, mark) != nullptr;
    }
    // The newest row shows `text`.
    bool newestRowShows(const std::string& text) {
        const auto texts = person().textsIn(person().lastRow());
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // He opens a chat with a goddess who answered his summons; his request shows.
    void openAChat() {
        arriveHomeAsMan("13800000001");
        ASSERT_FALSE(HasFatalFailure());
        summonWithLabelAndPickTheFirstGoddess("T恤");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(person().waitForText("我想买件：T恤"));
        person().settle();
    }
};

class ChatGiveUpJourney : public ChatJourney {
protected:
    void SetUp() override {
        // As a person running the app with a short give-up would set it.
        ::setenv(kGiveUpSetting, std::to_string(static_cast<int>(kGiveUpSeconds)).c_str(), 1);
        ChatJourney::SetUp();
    }
    void TearDown() override {
        ChatJourney::TearDown();
        ::unsetenv(kGiveUpSetting);
    }
};

TEST_F(ChatGiveUpJourney, AfterTheGiveUpATapOnTheResendMarkSendsItOnceTheServerIsBack) {
    openAChat();
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    const std::size_t goddesses = goddessesOnline();
    services().stopIM();
    const std::size_t downAt = services().log().size();
    // He waits longer than the app goes on reconnecting, then writes: the app tries the server
    // once more, finds none, and the message fails: its row shows the resend mark.
    me.wait(kGiveUpSeconds + 5);
    const std::string text = "想要通勤的";
    ASSERT_TRUE(sayInTheChat(text));
    ASSERT_TRUE(me.waitForText(text));
    ASSERT_TRUE(me.waitUntil([&] { return rowShows(text, SmsListRightCell::kResendTitle); }, 60))
        << Person::screenDump();
    Person::keepScreen("giveup_01_failed");

    services().startIM();
    // The service's goddesses are back on the server (what the server keeps for a goddess
    // waits for a person signing in as her).
    ASSERT_TRUE(me.waitUntil([&] { return goddessesOnline(downAt) >= goddesses; }, 60))
        << services().log();
    // He taps the mark, without waiting for the app's own next try (minutes away).
    ASSERT_TRUE(me.tapTextInRowShowing(text, SmsListRightCell::kResendTitle));
    ASSERT_TRUE(me.waitUntil(
        [&] {
            return !rowShows(text, SmsListRightCell::kResendTitle) &&
                   !rowShows(text, SmsListRightCell::kDeliveringText);
        },
        60))
        << Person::screenDump();
    // She got it and answers with her goods picks, below his message.
    ASSERT_TRUE(me.waitUntil([&] { return newestRowShows(kHerPicks); }, 60))
        << Person::screenDump();
    EXPECT_FALSE(rowShows(text, SmsListRightCell::kResendTitle)) << "sent, not failed";
    me.settle();
    Person::keepScreen("giveup_02_answered");
}

using ChatStallJourney = ChatJourney;

TEST_F(ChatStallJourney, AMessageTheServerConfirmsLateEndsSentAndNeverShowsFailed) {
    openAChat();
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    services().pauseIM();
    me.watchFor(SmsListRightCell::kResendTitle);
    const std::string text = "慢一点也没关系";
    ASSERT_TRUE(sayInTheChat(text));
    ASSERT_TRUE(me.waitForText(text));
    ASSERT_TRUE(me.waitUntil([&] { return rowShows(text, SmsListRightCell::kDeliveringText); }))
        << Person::screenDump();
    // Longer than a confirmation may take: still on its way.
    me.wait(sys::XmppTransport::kAnswerTimeout + 5);
    EXPECT_TRUE(rowShows(text, SmsListRightCell::kDeliveringText)) << Person::screenDump();
    Person::keepScreen("stall_01_on_its_way");

    services().resumeIM();
    ASSERT_TRUE(
        me.waitUntil([&] { return !rowShows(text, SmsListRightCell::kDeliveringText); }, 60))
        << Person::screenDump();
    me.settle();
    EXPECT_FALSE(rowShows(text, SmsListRightCell::kResendTitle)) << "sent, not failed";
    EXPECT_FALSE(me.sawWatched(SmsListRightCell::kResendTitle)) << "never shown failed";
    Person::keepScreen("stall_02_sent");
}

}  // namespace
}  // namespace journeys
