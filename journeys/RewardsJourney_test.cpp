// A man earns the day's points with the coin animation, shares the promoted page from the share
// panel, invites a friend, and pays red packets to a goddess by WeChat and by Alipay in the
// kits' demo, each shown as paid only once the service has confirmed its order.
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

    std::size_t orderChecks() {
        std::size_t count = 0;
        const std::string log = services().log();
        for (std::size_t at = log.find("/callback/pay/get_order"); at != std::string::npos;
             at = log.find("/callback/pay/get_order", at + 1)) {
            ++count;
        }
        return count;
    }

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
    // Her greeting tells the app which version she has, and so whether she takes red packets:
    // he pays once it shows.
    ASSERT_TRUE(me.waitForTextContaining("你好，我是"));
    me.settle();

    payRedPacket("微信支付", 0);
    if (HasFatalFailure()) return;
    payRedPacket("支付宝支付", 1);
    if (HasFatalFailure()) return;
    waitForLogLine("paid red packet RP");
}

}  // namespace
}  // namespace journeys
