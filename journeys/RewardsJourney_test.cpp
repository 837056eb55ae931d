// A man earns the day's points with the coin animation, shares the promoted page from the share
// panel, invites a friend, and pays red packets to a goddess by WeChat and by Alipay in the
// kits' demo, each shown as paid only once the service has confirmed its order, then one from
// his balance with a message of his own and a double tap on pay, which sends it once.
#include "journeys/JourneyTest.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Window.h"

namespace journeys {
namespace {

class RewardsJourney : public JourneyTest {
protected:
    // How many times the whole screen shows the picture, covered or not.
    int picturesOnScreen(const std::string& imageName) {
        const auto window = sys::Application::shared().keyWindow();
        return window ? person().picturesIn(window, imageName) : 0;
    }

    // From the chat's more panel: the amount, then the payment method, then the kit's own
    // confirmation. Back in the chat, the red packet shows only once the service has been
    // asked for its order.
    void payRedPacket(const std::string& method, int packetsBefore) {
        Person& me = person();
        ASSERT_TRUE(me.tapImage("chatBar_more"));
        me.settle();
        ASSERT_TRUE(me.tapText("红包"));
        ASSERT_TRUE(me.waitForText("塞钱进红包"));
        me.settle();
        ASSERT_TRUE(me.tapText("填写金额"));
        me.type("5");
        ASSERT_TRUE(me.tapText("塞钱进红包"));
        ASSERT_TRUE(me.waitForText("需要支付5.0元"));
        me.settle();
        ASSERT_TRUE(me.tapText(method));
        ASSERT_TRUE(me.tapText("立即支付"));
        ASSERT_TRUE(me.waitForText("确认支付这笔订单？")) << "the kit asks before it pays";
        const std::size_t checksBefore = orderChecks();
        ASSERT_TRUE(me.tapText("确认"));
        ASSERT_TRUE(me.waitForScreen("SmsListVC"));
        ASSERT_TRUE(me.waitUntil([&] { return countShown("查看红包") > packetsBefore; }));
        EXPECT_GT(orderChecks(), checksBefore) << "the service confirmed the order first";
        me.settle();
    }

    // The amount screen as he types: the amount shows large once entered, the default wish
    // gives way to his own message, which stops at its limit with a word why; then a double
    // tap on pay, as a hurried finger gives it, pays and sends one red packet.
    void payRedPacketFromTheBalanceWithADoubleTap() {
        Person& me = person();
        ASSERT_TRUE(me.tapImage("chatBar_more"));
        me.settle();
        ASSERT_TRUE(me.tapText("红包"));
        ASSERT_TRUE(me.waitForText("塞钱进红包"));
        ASSERT_TRUE(me.waitForTextContaining("可用余额："));
        me.settle();
        ASSERT_TRUE(me.tapText("填写金额"));
        me.type("8");
        me.pressReturn();
        ASSERT_TRUE(me.waitForText("8.0元")) << "the amount, large";
        ASSERT_TRUE(me.tapText("恭喜发财"));
        ASSERT_TRUE(me.waitUntil([&] { return !me.shows("恭喜发财"); }))
            << "the default wish gives way";
        // Thirty-one characters go in at once; the next one is refused.
        const std::string message = "谢谢你这几天帮我挑衣服，周末见面穿给你看，一定很精神的哦！！";
        me.type(message + "！");
        ASSERT_TRUE(me.waitForText(message + "！"));
        me.type("好");
        ASSERT_TRUE(me.waitForText("输入字数超过限制"));
        EXPECT_TRUE(me.shows(message + "！")) << "the message as it was";
        me.pressBackspace();
        ASSERT_TRUE(me.waitForText(message));
        me.settle();
        Person::keepScreen("red-packet-typed");
        ASSERT_TRUE(me.tapText("塞钱进红包"));
        ASSERT_TRUE(me.waitForText("需要支付8.0元"));
        me.settle();
        ASSERT_TRUE(me.tapText("使用个人余额支付"));
        const std::size_t paymentsBefore = logLines("paid red packet RP");
        const auto pay = me.findText("立即支付");
        ASSERT_TRUE(pay);
        const sys::Point onPay = Person::screenFrame(*pay).center();
        // A hurried double tap: the second comes a tenth of a second later, when on a quick
        // network the first payment has been answered.
        me.tapAt(onPay);
        me.waitUntil([] { return false; }, 0.1);
        me.tapAt(onPay);
        ASSERT_TRUE(me.waitForScreen("SmsListVC"));
        // The packet shows his message; the older packets carry others.
        ASSERT_TRUE(me.waitUntil([&] { return countShown(message) > 0; }));
        ASSERT_TRUE(waitForLogLine("/callback/pay/send_success"));
        me.wait(3);  // what a second packet would need to show
        EXPECT_EQ(countShown(message), 1) << "one red packet in the chat";
        EXPECT_EQ(logLines("paid red packet RP"), paymentsBefore + 1) << "one payment";
        Person::keepScreen("red-packet-once");
    }

    std::size_t logLines(const std::string& fragment) {
        std::size_t count = 0;
        const std::string log = services().log();
        for (std::size_t at = log.find(fragment); at != std::string::npos;
             at = log.find(fragment, at + 1)) {
            ++count;
        }
        return count;
    }

    std::size_t orderChecks() { return logLines("/callback/pay/get_order"); }

    int countShown(const std::string& text) {
        int count = 0;
        for (const auto& shown : person().textsShown()) count += shown == text ? 1 : 0;
        return count;
    }
};

TEST_F(RewardsJourney, EarnsPointsSharesInvitesAndPaysRedPacketsByWeChatAndAlipay) {
    launchApp();
    signInByPhone("13800000003");
    Person& me = person();
    ASSERT_TRUE(me.waitForScreen("HomeOfMensVC"));

    // The day's points: coins fly onto the bag, then the points rise; it all goes by itself.
    ASSERT_TRUE(me.waitUntil([&] { return picturesOnScreen("icon_coin_1") > 0; }));
    ASSERT_TRUE(me.waitForText("积分 +5"));
    EXPECT_EQ(picturesOnScreen("icon_award_bags"), 1);
    EXPECT_TRUE(me.shows("每日登录奖励")) << "the award's title on the bag";
    ASSERT_TRUE(me.waitUntil([&] { return !me.shows("积分 +5"); }));
    ASSERT_TRUE(me.waitForText("打开推送，女神搭配师回复你时第一时间知道！"));
    ASSERT_TRUE(me.tapText("取消"));

    // The promotion drops in; its picture opens the promoted page, which he shares from the
    // share panel to his WeChat friends.
    ASSERT_TRUE(me.waitUntil([&] { return me.findImage("btn_close_blue") != nullptr; }));
    me.settle();
    ASSERT_TRUE(me.tapFirstPicture());
    ASSERT_TRUE(me.waitForScreen("QYWebShareVC"));
    ASSERT_TRUE(me.waitForText("分享给好友"));
    me.settle();
    putAwayTheFirstTimeTip();
    ASSERT_TRUE(me.tapText("分享给好友"));
    me.settle();
    ASSERT_TRUE(me.tapText("微信好友"));
    ASSERT_TRUE(me.waitForText("分享成功"));
    me.settle();
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreen("HomeOfMensVC"));
    me.settle();

    // The side panel's invitation: the service's texts go to his WeChat friends.
    ASSERT_TRUE(me.tapImage("bg_bar_list"));
    me.settle();
    ASSERT_TRUE(me.tapText("邀请好友"));
    ASSERT_TRUE(me.waitForScreen("ShareVC"));
    me.settle();
    expectFirstRowBelowTheBar("the invitation");
    ASSERT_TRUE(me.tapText("推荐给微信好友"));
    ASSERT_TRUE(me.waitForText("邀请成功"));
    waitForLogLine("/api/config/index");  // the invitation's texts were asked for
    me.settle();
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreen("HomeOfMensVC"));
    me.settle();

    // A goddess to pay: he summons with a clothing label and picks the first who answers.
    summonWithLabelAndPickTheFirstGoddess("T恤");
    ASSERT_FALSE(HasFatalFailure());

    payRedPacket("微信支付", 0);
    if (HasFatalFailure()) return;
    payRedPacket("支付宝支付", 1);
    if (HasFatalFailure()) return;
    waitForLogLine("paid red packet RP");
    payRedPacketFromTheBalanceWithADoubleTap();
}

}  // namespace
}  // namespace journeys
