// A man the service knows summons goddesses by voice, looks at one and picks her, chats with
// her in every way the chat offers, gets her goods pick, sends her a red packet, and finds the
// chat again from his message tab.
#include <algorithm>

#include "journeys/JourneyTest.h"
#include "summon/voice/QYRecordView.h"

namespace journeys {
namespace {

class SeededManJourney : public JourneyTest {};

TEST_F(SeededManJourney, SummonsByVoicePicksAGoddessAndChatsWithHer) {
    arriveHomeAsMan("13800000001");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    // Summoning by voice: the tab bar's button opens the panel; he holds the button and speaks,
    // the recording's overlay in the middle of the screen while he holds it.
    ASSERT_TRUE(me.tapImage("icon_manager_vadu"));
    me.settle();
    ASSERT_TRUE(me.waitForText("按住 说出你想买的衣服"));
    const sys::Point button = Person::screenFrame(*me.findText("按住 说出你想买的衣服")).center();
    me.press(button);
    ASSERT_TRUE(me.waitForText(QYRecordView::kSlideUpHint));
    Person::keepScreen("voice-summons-recording");
    me.wait(3);
    me.release(button);
    me.settle();
    EXPECT_FALSE(me.shows(QYRecordView::kSlideUpHint)) << "the overlay goes with the finger";
    ASSERT_TRUE(me.tapText("召唤女神"));
    ASSERT_TRUE(waitForLogLine("by user 1001: voice of 3 s"));

    // The goddesses answer one after another; the button counts them and opens their list.
    openTheGoddessesWhoAnswered();
    ASSERT_FALSE(HasFatalFailure());
    const auto first = me.firstVisibleRow();
    ASSERT_TRUE(first);
    const std::string goddess = me.textsIn(first).front();

    // Her cell opens her profile; back from it, the summon button shows the list again where he
    // left it, its countdown going on.
    ASSERT_TRUE(me.tapFirstRow());
    ASSERT_TRUE(me.waitForScreen("GoddessProfileVC"));
    expectTheProfileOf(goddess);
    me.settle();
    ASSERT_TRUE(me.tapBack());
    me.settle();
    ASSERT_TRUE(me.waitForScreenShowing("HomeOfMensVC", "最新"));
    EXPECT_FALSE(me.shows("位女神响应了你的召唤，选一位吧")) << "the list waits for the button";
    ASSERT_TRUE(me.tapImage("icon_manager_bg"));
    ASSERT_TRUE(me.waitForText("位女神响应了你的召唤，选一位吧", 10));
    me.settle();
    Person::keepScreen("back-from-her-profile");
    EXPECT_TRUE(me.findText(goddess)) << "her cell shows, in reach:\n" << Person::screenDump();
    EXPECT_TRUE(me.findTextContaining("确定（")) << "the list's countdown shows";

    // He ticks her and confirms: the chat with her opens.
    pickTheFirstGoddess();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.waitForText(goddess)) << "her name is the chat's title";
    ASSERT_TRUE(me.waitForTextContaining("需求："));
    expectBelowTheBar(me.highestShownContaining("需求："), "the chat's demand strip");
    // Her card waits above the chat until it slides in: nothing of it shows through the title
    // bar between the back arrow and the title.
    EXPECT_EQ(Person::distinctColours({40, 22, 80, 40}), 1) << "the title bar shows only itself";

    // The chat opens with his request, and she greets him.
    ASSERT_TRUE(me.waitForText("我选了你哦，拜托帮我挑件衣服呗"));
    ASSERT_TRUE(me.waitForTextContaining("你好，我是" + goddess));

    // Text: the goddess answers with her goods pick, which opens.
    ASSERT_TRUE(sayInTheChat("想要通勤的"));
    ASSERT_TRUE(me.waitForText("想要通勤的"));
    ASSERT_TRUE(me.waitForTextContaining("帮你挑的3件"));
    ASSERT_TRUE(me.tapTextContaining("帮你挑的3件"));
    ASSERT_TRUE(me.waitForText("NO.1"));
    me.settle();
    expectBelowTheBar(me.highestShownContaining("￥"), "her picks");
    // The first time a tip shows how to browse; a tap puts it away.
    ASSERT_TRUE(me.tapImage("intro_fav_01"));
    me.settle();
    // Leaving without a like: she would be disappointed, he goes back anyway.
    ASSERT_TRUE(me.tapText("确定"));
    ASSERT_TRUE(me.tapText("返回"));
    ASSERT_TRUE(me.waitForScreenShowing("SmsListVC", goddess));
    me.settle();

    // An emoticon from the face panel.
    ASSERT_TRUE(me.tapImage("chatBar_face"));
    me.settle();
    ASSERT_TRUE(me.tapText("\U0001F60A"));
    ASSERT_TRUE(me.tapText("发送"));
    ASSERT_TRUE(me.waitForText("\U0001F60A"));

    // A photo from his album.
    ASSERT_TRUE(me.tapImage("chatBar_more"));
    me.settle();
    ASSERT_TRUE(me.tapText("照片"));
    ASSERT_TRUE(me.waitForScreenShowing("ImagePicker", "照片"));
    me.settle();
    ASSERT_TRUE(me.tapFirstPicture());
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    ASSERT_TRUE(me.waitForText("照片收到啦，这身很有型，我照着帮你搭。")) << "she comments on it";
    me.settle();

    // His voice: the record mode, a finger held on the button while he speaks.
    ASSERT_TRUE(me.tapImage("chatBar_record"));
    me.settle();
    ASSERT_TRUE(me.holdText("按下录音", 2));
    ASSERT_TRUE(me.waitUntil([&] { return me.rowShowing("2'") != nullptr; }))
        << "his voice message, two seconds long, in a row of the chat:\n"
        << Person::screenDump();
    ASSERT_TRUE(me.waitUntil([&] {
        return std::ranges::count(me.textsIn(me.lastRow()), "收到你的语音啦，我这就去帮你挑。") ==
               1;
    })) << "her answer to his voice is the newest row";
    ASSERT_TRUE(me.tapImage("chatBar_keyboard"));

    // A red packet: the amount, the payment, the packet in the chat.
    ASSERT_TRUE(me.tapImage("chatBar_more"));
    me.settle();
    ASSERT_TRUE(me.tapText("红包"));
    ASSERT_TRUE(me.waitForText("塞钱进红包"));
    me.settle();
    expectFirstRowBelowTheBar("the red packet");
    ASSERT_TRUE(me.tapText("填写金额"));
    ASSERT_TRUE(me.typeOnTheKeys("5"));  // on the amount's decimal pad
    Person::keepScreen("red-packet-amount");
    ASSERT_TRUE(me.tapText("塞钱进红包"));
    ASSERT_TRUE(me.waitForText("需要支付5.0元"));
    me.settle();
    expectBelowTheBar(me.highestShownContaining("需要支付"), "the payment");
    ASSERT_TRUE(me.tapText("使用个人余额支付"));
    ASSERT_TRUE(me.tapText("立即支付"));
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    ASSERT_TRUE(me.waitForText("查看红包"));
    waitForLogLine("user 1001 paid red packet");
    ASSERT_TRUE(me.waitForText("谢谢你的红包！我会更用心帮你搭配的。"));
    me.settle();

    // Back home (his thumb beside the chat's small back arrow), his message tab lists the
    // chat; its row opens it again.
    ASSERT_TRUE(me.tapBackFromTheEdge());
    ASSERT_TRUE(me.waitForScreenShowing("HomeOfMensVC", "最新"));
    me.settle();
    // With news the tab shows its count over the icon.
    ASSERT_TRUE(me.tapAnyImage({"icon_message", "icon_message_blue"}));
    ASSERT_TRUE(me.waitForText(goddess));
    me.settle();
    expectFirstRowBelowTheBar("his messages");
    ASSERT_TRUE(me.tapText(goddess));
    ASSERT_TRUE(me.waitForScreen("SmsListVC"));
    me.settle();
    EXPECT_TRUE(me.waitForText("谢谢你的红包！我会更用心帮你搭配的。")) << "the chat as he left it";
}

// Another man summons with a clothing label from the panel and meets the goddesses who answer.
TEST_F(SeededManJourney, SummonsWithAClothingLabel) {
    arriveHomeAsMan("13800000002");
    ASSERT_FALSE(HasFatalFailure());
    Person& me = person();

    summonWithLabel("T恤");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForLogLine("by user 1002: label"));

    openTheGoddessesWhoAnswered();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.firstVisibleRow());
    EXPECT_GT(Person::distinctColours(Person::screenFrame(*me.firstVisibleRow())), 2)
        << "her cell shows her avatar and name";
}

}  // namespace
}  // namespace journeys
