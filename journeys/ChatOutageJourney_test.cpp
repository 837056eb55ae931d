// A man chats with a goddess while the IM server goes away: what he writes meanwhile shows as
// on its way and goes out once the server is back, reaching the goddess once.
#include "chat/SmsListRightCell.h"
#include "journeys/JourneyTest.h"

namespace journeys {
namespace {

class ChatOutageJourney : public JourneyTest {
protected:
    // Whether the row showing `text` says the message is still on its way.
    bool onItsWay(const std::string& text) {
        return person().findTextInRowShowing(text, SmsListRightCell::kDeliveringText) != nullptr;
    }
};

TEST_F(ChatOutageJourney, ATextWrittenWhileTheServerIsDownGoesWhenItIsBack) {
    arriveHomeAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    summonWithLabelAndPickTheFirstGoddess("T恤");
    ASSERT_FALSE(HasFatalFailure());
    // The chat opens with his request.
    ASSERT_TRUE(me.waitForText("我想买件：T恤"));

    ASSERT_TRUE(sayInTheChat("在吗"));
    ASSERT_TRUE(me.waitForText("在吗"));
    ASSERT_TRUE(me.waitUntil([&] { return !onItsWay("在吗"); })) << Person::screenDump();
    ASSERT_TRUE(waitForLogLine("got \"在吗\" from 林默"));

    services().stopIM();
    ASSERT_TRUE(sayInTheChat("服务器停了也要说"));
    ASSERT_TRUE(me.waitForText("服务器停了也要说"));
    ASSERT_TRUE(me.waitUntil([&] { return onItsWay("服务器停了也要说"); })) << Person::screenDump();
    Person::keepScreen("outage_01_on_its_way");

    services().startIM();
    ASSERT_TRUE(me.waitUntil([&] { return !onItsWay("服务器停了也要说"); }, 60))
        << Person::screenDump();
    EXPECT_FALSE(me.findTextInRowShowing("服务器停了也要说", SmsListRightCell::kResendTitle))
        << "delivered, not failed";
    // On her side: the goddess the service plays got the text, once (its log says what she got).
    const std::string got = "got \"服务器停了也要说\" from 林默";
    ASSERT_TRUE(waitForLogLine(got));
    // Once: a copy sent again would have come before her answer to it.
    ASSERT_TRUE(me.waitUntil([&] { return logLines("sends a goods pick to 林默") >= 2; }))
        << services().log();
    EXPECT_EQ(logLines(got), 1u) << services().log();
    me.settle();
    Person::keepScreen("outage_02_delivered");
}

}  // namespace
}  // namespace journeys
