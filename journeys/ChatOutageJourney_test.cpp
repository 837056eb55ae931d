// A man chats with a goddess while the IM server goes away: what he writes meanwhile shows as
// on its way and goes out once the server is back.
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
    me.settle();
    Person::keepScreen("outage_02_delivered");
}

}  // namespace
}  // namespace journeys
