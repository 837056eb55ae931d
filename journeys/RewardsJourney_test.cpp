// A man earns the day's points with the coin animation, shares the promoted page from the share
// panel, invites a friend, and pays red packets to a goddess by WeChat and by Alipay in the
// kits' demo, each put into the chat only once the service, asked for its order, has named it
// paid (a payment he
// cancels in the kit puts none into the chat), then one from his balance with a message of his
// own and a double tap on pay, which sends it once. A goddess opens the red packet a man sends
// her and reaches the page about her points from its detail.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "homes/HomeOfMensVC.h"
#include "journeys/JourneyTest.h"
#include "journeys/SecondPhone.h"

namespace journeys {
namespace {

class RewardsJourney : public JourneyTest {
protected:
    // The goddess's thanks for a red packet (the service's script).
    static constexpr const char* kThanks = "谢谢你的红包！我会更用心帮你搭配的。";

    // From the chat's more panel: the amount, then the payment method, until the kit's own
    // confirmation asks.
    void startRedPacket(const std::string& method) {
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
    }

    // He confirms in the kit, whose demo tells the service of the payment. Back in the chat,
    // the red packet shows only once the service, asked for its order, has named it paid.
    void payRedPacket(const std::string& method, const std::string& kit, int packetsBefore) {
        Person& me = person();
        startRedPacket(method);
        ASSERT_FALSE(HasFatalFailure());
        const std::string order = lastLoggedOrder();
        ASSERT_FALSE(order.empty());
        ASSERT_TRUE(me.tapText("确认"));
        ASSERT_TRUE(me.waitForScreen("SmsListVC"));
        ASSERT_TRUE(me.waitUntil([&] { return countShown("查看红包") > packetsBefore; }));
        // Read as the packet shows: the service's word on the order came before it.
        const std::string log = services().log();
        const std::size_t paidByKit = log.find("red packet " + order + " paid by " + kit);
        const std::size_t namedPaid =
            log.find("red packet " + order + " looked up by its sender: paid");
        ASSERT_NE(paidByKit, std::string::npos) << "the kit told the service of the payment";
        ASSERT_NE(namedPaid, std::string::npos) << "the service named the order paid";
        EXPECT_LT(paidByKit, namedPaid);
        me.settle();
    }

    // He cancels in the kit: the payment failed, the order the service made stays unpaid, and
    // back in the chat no red packet has come.
    void cancelRedPacket(const std::string& method, int packetsBefore) {
        Person& me = person();
        startRedPacket(method);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(me.tapText("取消"));
        ASSERT_TRUE(me.waitForText("支付失败"));
        me.settle();
        ASSERT_TRUE(me.tapText("确定"));
        me.settle();
        const auto ordered = lastLoggedOrder();
        ASSERT_FALSE(ordered.empty());
        EXPECT_EQ(services().log().find("red packet " + ordered + " paid"), std::string::npos)
            << "the service never heard of a payment";
        ASSERT_TRUE(me.tapBack());
        ASSERT_TRUE(me.waitForText("塞钱进红包"));
        me.settle();
        ASSERT_TRUE(me.tapBack());
        ASSERT_TRUE(me.waitForScreen("SmsListVC"));
        me.settle();
        EXPECT_EQ(countShown("查看红包"), packetsBefore);
    }

    // The order id of the latest red packet ordered by WeChat or Alipay, as the service logged it.
    std::string lastLoggedOrder() {
        const std::string log = services().log();
        const std::string said = "ordered red packet ";
        const std::size_t at = log.rfind(said);
        if (at == std::string::npos) return {};
        const std::size_t start = at + said.size();
        return log.substr(start, log.find(' ', start) - start);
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
        me.settle();
        const std::size_t paymentsBefore = logLines("paid red packet RP");
        const std::size_t thanksBefore = logLines("thanks for a red packet");
        const auto pay = me.findText("立即支付");
        ASSERT_TRUE(pay);
        const sys::Point onPay = Person::screenFrame(*pay).center();
        // A hurried double tap, both touches before the service answers: it holds its answer
        // until both have landed.
        services().standStill();
        me.doubleTapAt(onPay);
        me.settle();
        // Both landed on the pay screen: it stays, paying, its spinner over it.
        EXPECT_EQ(me.topScreenClass(), "AwardPayVC") << Person::screenDump();
        EXPECT_TRUE(me.shows("需要支付8.0元")) << Person::screenDump();
        EXPECT_GT(me.picturesShown("LoadingCircel"), 0) << "the payment under way:\n"
                                                        << Person::screenDump();
        Person::keepScreen("red-packet-paying");
        services().goOn();
        // Paid, the pay screen gives way to the chat, where his packet shows the start of his
        // message (the card cuts it); the older packets carry others.
        ASSERT_TRUE(me.waitForScreen("SmsListVC"));
        const std::string start = "谢谢你这几天";
        ASSERT_TRUE(me.waitUntil([&] { return countShownStartingWith(start) > 0; }))
            << "his red packet never showed:\n"
            << Person::screenDump();
        ASSERT_TRUE(waitForLogLine("/callback/pay/send_success"));
        // Her thanks come after his packet reached her: a second packet would have been drawn
        // by then.
        ASSERT_TRUE(me.waitUntil([&] {
            const auto newest = me.textsIn(me.lastRow());
            return logLines("thanks for a red packet") > thanksBefore &&
                   std::ranges::find(newest, kThanks) != newest.end();
        })) << "her thanks never showed as the newest message:\n"
            << Person::screenDump();
        me.settle();
        EXPECT_EQ(countShownStartingWith(start), 1) << "one red packet in the chat:\n"
                                                    << Person::screenDump();
        EXPECT_EQ(logLines("paid red packet RP"), paymentsBefore + 1) << "one payment";
        Person::keepScreen("red-packet-once");
    }

    int countShown(const std::string& text) {
        int count = 0;
        for (const auto& shown : person().textsShown()) count += shown == text ? 1 : 0;
        return count;
    }

    int countShownStartingWith(const std::string& start) {
        int count = 0;
        for (const auto& shown : person().textsShown()) count += shown.starts_with(start) ? 1 : 0;
        return count;
    }
};

TEST_F(RewardsJourney, EarnsPointsSharesInvitesAndPaysRedPacketsByWeChatAndAlipay) {
    launchApp();
    signInByPhone("13800000003");
    Person& me = person();
    ASSERT_TRUE(me.waitForScreenShowing("HomeOfMensVC", "最新"));

    // The home's first-time tip came with the home; the day's points fly over it at once, with
    // the home's first answer: coins fly onto the bag, then the points rise; it all goes by
    // itself. The tip still shows beneath, out of a finger's reach.
    const std::string invitation = "打开推送，女神搭配师回复你时第一时间知道！";
    const auto coinsFly = [&] { return me.picturesShown("icon_coin_1") > 0; };
    const auto tipShows = [&] { return me.picturesShown(HomeOfMensVC::kIntroImage) > 0; };
    ASSERT_TRUE(me.waitUntil(coinsFly)) << Person::screenDump();
    EXPECT_TRUE(tipShows()) << "the tip beneath the coins";
    EXPECT_FALSE(me.findImage(HomeOfMensVC::kIntroImage)) << "out of reach under the award";
    ASSERT_TRUE(me.waitForText("积分 +5"));
    EXPECT_EQ(me.picturesShown("icon_award_bags"), 1);
    EXPECT_TRUE(me.shows("每日登录奖励")) << "the award's title on the bag";
    Person::keepScreen("points-award");
    ASSERT_TRUE(me.waitUntil([&] { return !me.shows("积分 +5"); }));

    // The invitation to notifications (3 s after the home) and the promotion (4 s after the
    // points) come over the tip; the invitation, added after the promotion, lies on top. He
    // declines it, then the promotion's picture opens the promoted page, which he shares from the
    // share panel to his WeChat friends once he has tapped the tip away.
    ASSERT_TRUE(me.waitUntil([&] { return me.findText(invitation) != nullptr; }))
        << Person::screenDump();
    ASSERT_TRUE(me.tapText("取消"));
    ASSERT_TRUE(me.waitUntil([&] { return me.findImage("btn_close_blue") != nullptr; }))
        << Person::screenDump();
    EXPECT_TRUE(tipShows()) << "the tip beneath the promotion";
    me.settle();
    ASSERT_TRUE(me.tapFirstPicture());
    ASSERT_TRUE(me.waitForScreen("QYWebShareVC"));
    ASSERT_TRUE(me.tapImage(HomeOfMensVC::kIntroImage));
    me.settle();
    ASSERT_TRUE(me.waitForText("分享给好友"));
    me.settle();
    ASSERT_TRUE(me.tapText("分享给好友"));
    me.settle();
    ASSERT_TRUE(me.tapText("微信好友"));
    ASSERT_TRUE(me.waitForText("分享成功"));
    me.settle();
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("HomeOfMensVC", "最新"));
    me.settle();

    // The side panel's invitation: the service's texts go to his WeChat friends.
    ASSERT_TRUE(me.tapImage("bg_bar_list"));
    me.settle();
    ASSERT_TRUE(me.tapText("邀请好友"));
    ASSERT_TRUE(me.waitForScreenShowing("ShareVC", "推荐到微信朋友圈"));
    me.settle();
    expectFirstRowBelowTheBar("the invitation");
    ASSERT_TRUE(me.tapText("推荐给微信好友"));
    ASSERT_TRUE(me.waitForText("邀请成功"));
    waitForLogLine("/api/config/index");  // the invitation's texts were asked for
    me.settle();
    ASSERT_TRUE(me.tapBack());
    ASSERT_TRUE(me.waitForScreenShowing("HomeOfMensVC", "最新"));
    me.settle();
    // The panel is still out, over the tab bar: a tap beside its column puts it away.
    ASSERT_FALSE(me.findImage("icon_manager_vadu")) << "the panel covers the summon button";
    me.tapAt({300, 300});
    me.settle();

    // A goddess to pay: he summons with a clothing label and picks the first who answers.
    summonWithLabelAndPickTheFirstGoddess("T恤");
    ASSERT_FALSE(HasFatalFailure());
    // Her greeting tells the app which version she has, and so whether she takes red packets:
    // he pays once it shows.
    ASSERT_TRUE(me.waitForTextContaining("你好，我是"));
    me.settle();

    payRedPacket("微信支付", "WeChat", 0);
    if (HasFatalFailure()) return;
    payRedPacket("支付宝支付", "Alipay", 1);
    if (HasFatalFailure()) return;
    cancelRedPacket("微信支付", 2);
    if (HasFatalFailure()) return;
    payRedPacketFromTheBalanceWithADoubleTap();
}

// 林默 paid 苏小暖 a red packet (the service's seeded "RP1", waiting for her); its message
// reaches her phone while she is signed in. She opens it on its card and, on its detail, finds
// what her points are for.
TEST_F(RewardsJourney, AGoddessOpensARedPacketAndReachesThePageAboutPoints) {
    arriveHomeAsGoddess("13900000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();
    SecondPhone his(services(), me, sandbox() / "his-phone");
    ASSERT_TRUE(his.sendRedPacket("13800000001", "2001", "苏小暖", "RP1", "谢谢你帮我挑的衣服"));

    ASSERT_TRUE(me.tapAnyImage({"icon_message", "icon_message_pink"}));
    ASSERT_TRUE(me.waitForScreen("MessageManagerVC"));
    ASSERT_TRUE(me.waitForText("林默"));
    me.settle();
    ASSERT_TRUE(me.tapText("林默"));
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    ASSERT_TRUE(me.waitForText("谢谢你帮我挑的衣服"));
    me.settle();
    ASSERT_TRUE(me.tapText("谢谢你帮我挑的衣服"));

    // The card: his avatar and name, his message, the open button.
    ASSERT_TRUE(me.waitForText("開"));
    ASSERT_TRUE(me.waitForText("留言：谢谢你帮我挑的衣服"));
    EXPECT_TRUE(me.shows("林默"));
    me.settle();
    Person::keepScreen("red-packet-card");
    ASSERT_TRUE(me.tapText("開"));
    ASSERT_TRUE(me.waitForScreen("AwardResultVC"));
    ASSERT_TRUE(me.waitForText("66 积分")) << "6.6 yuan, ten points a yuan";
    ASSERT_TRUE(me.waitForText("红包已领取，积分已存入你的账户"));
    me.settle();
    Person::keepScreen("red-packet-detail");

    ASSERT_TRUE(me.tapText("积分有什么用？"));
    ASSERT_TRUE(me.waitForScreen("QYWebVC"));
    ASSERT_TRUE(me.waitForText("怎样得到积分"));
    me.settle();
    Person::keepScreen("points-page");
}

}  // namespace
}  // namespace journeys
