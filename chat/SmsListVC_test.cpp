/*
 * Drives the chat screen end to end against a simulated clock, event loop, web service and
 * instant-messaging hub, and checks what reaches the other phone, what the rows show and what
 * stays on disk. A typical case opens a chat, acts through it or through the goddess's client,
 * runs the loop until a condition holds, then compares the inbox, the row models and the shared
 * singletons. Time moves when a test advances the clock, so delays, recordings and reconnects are
 * stepped by hand. Much of the state sits in singletons (store, defaults, audio, window), so cases
 * that loop over scenarios restore it between rounds, and the order of those steps matters.
 */
#include "chat/SmsListVC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatNotifications.h"
#include "chat/ChatPermission.h"
#include "chat/ChatScreenTest.h"
#include "chat/DXMessageToolBar.h"
#include "chat/DXRecordView.h"
#include "chat/FastReplyVC.h"
#include "chat/FastReplyView.h"
#include "chat/GoddessInfoDisplayView.h"
#include "chat/MessageExt.h"
#include "chat/MessageReadManager.h"
#include "chat/QYStatusBarNotification.h"
#include "chat/SmsImageRightCell.h"
#include "chat/SmsListRightCell.h"
#include "chat/TVChatAudioBubbleView.h"
#include "chat/XHMessageTextView.h"
#include "homes/GoddessProfileVC.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/foundation/File.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/im/IMStore.h"
#include "platform/media/AmrCodec.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/AudioDeviceService.h"
#include "platform/media/AudioSession.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/PhotoLibrary.h"
#include "platform/uikit/ProgressHUD.h"
#include "summon/voice/QYRecordAudio.h"
#include "ui/QYScaleImageView.h"

namespace {

// Builds a sine wave at 8000 samples a second: 400 Hz gives 20 samples per period, and tone(3)
// returns 24000 samples. The peak of 8000 stays well inside the 16-bit range, so rounding cannot
// overflow. A fractional sample count is cut off by the cast, and zero seconds yields an empty
// vector.
std::vector<std::int16_t> tone(double seconds) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(seconds * 8000));
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<std::int16_t>(
            std::lround(8000 * std::sin(2 * std::numbers::pi * 400 * i / 8000.0)));
    }
    return out;
}

// Adds to the shared chat fixture the things these cases repeat: a partner to open a chat with,
// voice clips from her phone, a finger on the record button and a look into the recordings folder.
// The helpers take the chat as a parameter because several cases open more than one in a single
// test.
class SmsListVCTest : public ChatScreenTest {
protected:
    // Returns a new object on each call, so a test may change it (one gives it the id "3") without
    // touching another test's partner. The avatar here is 2.png while the user-info reply brings
    // 2b.png; that difference lets the cases tell which source filled a message's extension.
    static std::shared_ptr<UserInfo> goddess() {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(std::string(kPartnerID));
        user->setNickName(std::string("苏小暖"));
        user->setAvatarUrl(std::string("http://a/2.png"));
        return user;
    }

    // Counts the requests the service has recorded so far, not those since the last call, so a
    // later check for 1 means that no second report went out.
    std::size_t replyReports() const {
        return service.requests("GET", "/api/user/user_reply").size();
    }

    // The goddess sends a voice clip of `seconds` that the man's phone can play.
    void goddessSendsVoice(double seconds) {
        // The clip is real AMR made from a tone, so the receiving side can decode and play it. The
        // declared duration is cut to whole seconds. The extension carries just the sender's uid,
        // and the last argument makes the message leave from the goddess's client instead of the
        // phone under test.
        ChatSendHelper::sendVoice(
            sys::IMMessageBody::voiceDataBody(sys::AmrCodec::encode(tone(seconds)), "audio",
                                              static_cast<std::int64_t>(seconds)),
            LianxuPushManger::chatIDForUserID(kManID), false, false,
            sys::Value::dictionary({{"sender", sys::Value::dictionary({{"uid", kPartnerID}})}}),
            *goddessPhone);
    }

    // The index counts from the oldest row shown, and at() throws when it is past the end, so wait
    // until the rows are there before calling. The cast is unchecked: the entry must be a message
    // model.
    std::shared_ptr<MessageModel> row(const SmsListVC& chat, std::size_t index) {
        return std::static_pointer_cast<MessageModel>(chat.model()->modelItemArray().at(index));
    }

    // A finger put on the chat's record button (the bar switched to voice first) while the
    // microphone hears a long tone; answers where the finger is.
    sys::Point pressRecordButton(const SmsListVC& chat) {
        // The bar has to be in voice mode before the button can be pressed, hence the tap and the
        // 0.3 seconds for the switch. The press stays down when this returns: the caller must
        // move, lift or cancel the finger, and needs the returned window point to do so.
        auto& touch = sys::EventDispatch::sharedInstance();
        touch.tap(chat.chatToolBar()->styleChangeButton());
        clock().advance(0.3);
        const auto& button = chat.chatToolBar()->recordButton();
        const sys::Point inside = button->convertPoint(button->bounds().center(), nullptr);
        // Injected before the finger goes down, because with the microphone granted the recording
        // starts inside the press. Ninety seconds outlast the longest hold in these cases, 53
        // seconds, so the input does not run dry while a finger is down.
        sys::AudioDevice::shared().injectInput(tone(90));
        touch.touchDown(window(), inside);
        loop().runUntilIdle();
        return inside;
    }

    // The files in the folder the chat records into.
    static std::size_t recordingFiles() {
        // With the error code passed, a folder that does not exist yet gives an end iterator
        // instead of throwing, so "never recorded" and "recorded and cleaned up" both count as 0
        // files.
        std::error_code ignored;
        const std::filesystem::directory_iterator files(sys::AudioDeviceService::recordingsFolder(),
                                                        ignored);
        return static_cast<std::size_t>(std::distance(begin(files), end(files)));
    }
};

TEST_F(SmsListVCTest, TextAndVoiceGoOutWithTheChatsExtension) {
    const auto chat = ChatPermission::chatWithUser(*goddess());
    // The gate's push is given a second of simulated time before the top of the stack is examined.
    clock().advance(1);
    EXPECT_EQ(navigator->topViewController(), chat);
    EXPECT_EQ(chat->title(), "苏小暖");
    ASSERT_TRUE(chat->conversation());
    EXPECT_EQ(chat->conversation()->chatter(), LianxuPushManger::chatIDForUserID("2"));
    // The flag turns true with the user-info reply, which makes it the signal used throughout for
    // "the partner's details are here". Sending before that point would put the old avatar into
    // the extension and fail the 2b.png check below.
    ASSERT_TRUE(loop().runUntil([&] { return chat->isEnableSendAward(); }))
        << "the user-info reply";
    EXPECT_EQ(chat->userInfo()->gender(), 0);

    chat->sendMessage("");
    // The bytes start with the AMR file header. The duration is passed as text: "7" arrives as 7
    // and the empty text as 0, so an unreadable length does not stop the clip from going out.
    chat->sendRecordData({'#', '!', 'A', 'M', 'R', '\n', 0x3C}, "7");
    chat->sendRecordData({'#', '!', 'A', 'M', 'R', '\n', 0x3C}, "");
    settle(*chat);
    ASSERT_EQ(inbox->messages.size(), 3u);
    EXPECT_EQ(inbox->messages[0]->firstBody()->text, "") << "an empty text is sent as it is";
    EXPECT_EQ(inbox->messages[1]->firstBody()->duration, 7);
    EXPECT_EQ(inbox->messages[1]->firstBody()->displayName, "record");
    EXPECT_EQ(inbox->messages[2]->firstBody()->duration, 0);
    const sys::Value ext = inbox->messages[1]->ext();
    EXPECT_EQ(ext["sender"]["uid"].asString(), kManID);
    EXPECT_EQ(ext["sender"]["nickname"].asString(), "林默");
    EXPECT_EQ(ext["target"]["uid"].asString(), "2");
    EXPECT_EQ(ext["target"]["avatar"].asString(), "http://a/2b.png")
        << "the user-info reply's avatar reaches later messages";
    ASSERT_EQ(chat->model()->modelItemArray().size(), 3u);
    EXPECT_TRUE(row(*chat, 1)->isSender);
    // Type 5 is the voice row; the picture cases below meet type 2.
    EXPECT_EQ(row(*chat, 1)->type, 5);
}

// A message keeps the extension it was written with: the other user's avatar arriving while it
// waits for the connection reaches later messages only, so what goes out is what its stored
// row holds (a resend after a restart is then the same message at the receiver).
TEST_F(SmsListVCTest, AMessageWaitingForTheConnectionKeepsTheExtensionItWasWrittenWith) {
    const std::string me = LianxuPushManger::chatIDForUserID(kManID);
    // Held before the chat opens, so the screen starts with the avatar it was given, 2.png, and
    // the reply carrying 2b.png cannot slip in before the first message is written.
    service.hold("GET", "/api/user/get_userinfo");
    const auto chat = openChat();
    sys::IMHub::shared().dropConnection(me);
    settle(*chat);
    const auto waiting = chat->sendMessage("等着发的");
    settle(*chat);
    ASSERT_TRUE(waiting);
    ASSERT_EQ(waiting->deliveryState(), sys::IMMessageStatus::Delivering);

    service.release("GET", "/api/user/get_userinfo");
    ASSERT_TRUE(loop().runUntil([&] { return chat->isEnableSendAward(); }));
    // The reconnect is a timer on the simulated clock. Until this step the first message stays in
    // the Delivering state, and by now the new avatar is already known, so a packet built at send
    // time would carry the wrong one.
    clock().advance(sys::IMHubTransport::kReconnectDelay);
    settle(*chat);
    chat->sendMessage("之后发的");
    settle(*chat);

    ASSERT_EQ(inbox->messages.size(), 2u);
    EXPECT_EQ(inbox->messages[0]->ext()["target"]["avatar"].asString(), "http://a/2.png");
    EXPECT_EQ(inbox->messages[1]->ext()["target"]["avatar"].asString(), "http://a/2b.png");
    // Looked up by conversation, sender and message id together, since an id alone is unique only
    // within one sender.
    const auto stored = sys::IMClient::shared().storedMessage(
        LianxuPushManger::chatIDForUserID(kPartnerID), me, waiting->messageId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ext(), inbox->messages[0]->ext()) << "the row and the packet agree";
    EXPECT_EQ(waiting->ext(), stored->ext());
}

// Traces the depth of the stack: root and chat make 2, the cover makes 3, and asking for the same
// user again drops the cover and returns the same screen, so 2 again. A user with another id gets
// a new chat on top, which makes 3.
TEST_F(SmsListVCTest, TheGateReturnsToAnOpenChatWithTheSameUser) {
    const auto first = ChatPermission::chatWithUser(*goddess());
    clock().advance(1);
    navigator->pushViewController(std::make_shared<sys::ViewController>(), false);
    const auto again = ChatPermission::chatWithUser(*goddess());
    clock().advance(1);
    EXPECT_EQ(again, first);
    EXPECT_EQ(navigator->topViewController(), first);
    EXPECT_EQ(navigator->viewControllers().size(), 2u);

    auto other = goddess();
    other->setUserID(std::string("3"));
    const auto third = ChatPermission::chatWithUser(*other);
    clock().advance(1);
    EXPECT_NE(third, first);
    EXPECT_EQ(navigator->viewControllers().size(), 3u);
}

TEST_F(SmsListVCTest, HistoryPagesComeFromTheEndOfTheStore) {
    struct Case {
        int stored;
        std::size_t rows;
        std::string first;
    };
    // The page holds 20 rows, so the cases cover an empty store, one shorter than a page and one
    // longer. With 100 stored texts numbered from 0, the last 20 start at 100 - 20 = 80.
    for (const Case& c : {Case{0, 0, ""}, Case{5, 5, "第0条"}, Case{100, 20, "第80条"}}) {
        SCOPED_TRACE(c.stored);
        storeTexts(c.stored);
        const auto chat = openChat();
        const auto rows = texts(*chat);
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(chat->tableView()->numberOfRowsInSection(0), static_cast<std::int64_t>(c.rows));
        if (c.rows > 0) {
            EXPECT_EQ(rows.front(), c.first);
            EXPECT_EQ(rows.back(), "第" + std::to_string(c.stored - 1) + "条");
        }
        EXPECT_TRUE(chat->tableView()->tableHeaderView()) << "only appends remove the spacer";
        const auto& table = *chat->tableView();
        // The expected offset puts the bottom of the content at the bottom of the table. The lower
        // bound of 0 covers content shorter than the table, where the difference is negative and
        // the list rests at its top.
        EXPECT_EQ(table.contentOffset().y,
                  std::max(0.0, table.contentSize().height - table.frame().size.height))
            << "the newest row shows";
        // Each round uses the same partner, so the conversation has to be emptied here. Otherwise
        // the five texts of the second case would still be in the store when the hundred of the
        // third are added.
        navigator->popToRootViewControllerAnimated(false);
        sys::IMClient::shared().removeConversation(chat->conversation()->chatter(), true, true);
        settle(*chat);
    }
}

TEST_F(SmsListVCTest, PullingDownAddsTwentyOlderMessagesAboveTheRowsShown) {
    storeTexts(100);
    const auto chat = openChat();
    // Five live messages on top of the first page give rows 80 to 104, 25 in all. They make the
    // older page depend on the first row shown and not on the number of rows: paging by a count of
    // 25 would end up at the wrong place in the store.
    for (int i = 100; i < 105; ++i) goddessSends("第" + std::to_string(i) + "条");
    loop().runUntil([&] { return texts(*chat).size() == 25; });
    settle(*chat);

    const auto shownBefore = chat->model()->modelItemArray();
    auto& table = *chat->tableView();
    // The pull must begin with the list at its top, as the chat opens scrolled to the newest row.
    // The drag then goes down 65 points and is let go, which is what sets off the load.
    table.setContentOffset({0, 0}, false);
    table.beginDrag();
    table.dragBy(0, 65);
    table.endDrag();
    EXPECT_FALSE(chat->slimeView()->isRefreshing()) << "the control does not wait for the page";
    settle(*chat);
    const auto rows = texts(*chat);
    ASSERT_EQ(rows.size(), 45u) << "the pull loads the page";
    EXPECT_EQ(rows.front(), "第60条");
    EXPECT_EQ(rows.back(), "第104条");
    const auto& items = chat->model()->modelItemArray();
    // Compares the model pointers, not their text. The 25 entries from before must be the same
    // objects, shifted by the 20 new ones, so a reload that rebuilt them would fail here even with
    // equal contents.
    EXPECT_TRUE(std::equal(shownBefore.begin(), shownBefore.end(), items.begin() + 20))
        << "the rows shown stay as they were: the page goes above them";
    chat->tableView()->layoutIfNeeded();
    // The new rows take indexes 0 to 19, so row 19 is 第79条, the one directly above what was on
    // screen. Resting it at the top keeps the reader next to the place the pull began.
    EXPECT_EQ(chat->tableView()->contentOffset().y,
              chat->tableView()->rectForRowAtIndexPath({0, 19}).origin.y)
        << "the newest of the older rows rests at the top";
}

TEST_F(SmsListVCTest, AMessageAppendedOutOfTimeOrderIsNotShownAgainByAnOlderPage) {
    storeTexts(30);
    const auto chat = openChat();
    ASSERT_EQ(texts(*chat).front(), "第10条");
    // Kept by the service: stamped before the oldest row shown, it arrives after the page.
    const auto stamped = chat->model()->modelItemArray().front();
    auto late =
        std::make_shared<sys::IMMessage>("late", LianxuPushManger::chatIDForUserID(kManID),
                                         std::vector{sys::IMMessageBody::textBody("晚到的")});
    late->setFrom(LianxuPushManger::chatIDForUserID(kPartnerID));
    late->setConversationChatter(late->from());
    // One millisecond before 第10条, the oldest row shown. By time the message belongs on the next
    // older page, yet it will be appended at the end of the rows; that mismatch is the case under
    // test.
    late->setTimestamp(std::static_pointer_cast<MessageModel>(stamped)->message->timestamp() - 1);
    {
        // The message is put into the store file first and handed to the chat afterwards, as both
        // places would hold it after a real delivery. The block closes this second store object
        // before the chat reads again.
        sys::IMStore store(sys::Paths::library() / "IMStore" /
                           LianxuPushManger::chatIDForUserID(kManID));
        ASSERT_EQ(store.addMessage(*late), sys::IMStore::Insert::Added);
    }
    chat->didReceiveOfflineMessages({late});
    settle(*chat);
    ASSERT_EQ(texts(*chat).back(), "晚到的");

    // Calls the refresh callback directly, without a drag, because the gesture has its own case
    // above. The older page now holds ten unseen texts and the late one: 21 rows plus 10 gives 31,
    // and the late one must be skipped by identity, not by position.
    chat->pullDownRefreshControlDidStartRefreshing(*chat->slimeView());
    settle(*chat);
    const auto rows = texts(*chat);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "晚到的"), 1);
    EXPECT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows.front(), "第0条");
    EXPECT_EQ(chat->tableView()->numberOfRowsInSection(0), 31);
}

TEST_F(SmsListVCTest, TheFirstPageShowsMessagesStampedAheadOfThePhonesClock) {
    storeTexts(3);
    // The service's clock runs a minute ahead of the phone's.
    auto ahead =
        std::make_shared<sys::IMMessage>("ahead", LianxuPushManger::chatIDForUserID(kManID),
                                         std::vector{sys::IMMessageBody::textBody("快一分钟")});
    ahead->setFrom(LianxuPushManger::chatIDForUserID(kPartnerID));
    ahead->setConversationChatter(ahead->from());
    // Timestamps are in milliseconds, so 60'000 is one minute. A first page bounded by the phone's
    // present time would leave this message out; it has to come last instead.
    ahead->setTimestamp(sys::IMTransport::nowMilliseconds() + 60'000);
    {
        sys::IMStore store(sys::Paths::library() / "IMStore" /
                           LianxuPushManger::chatIDForUserID(kManID));
        ASSERT_EQ(store.addMessage(*ahead), sys::IMStore::Insert::Added);
    }
    const auto chat = openChat();
    EXPECT_EQ(texts(*chat), (std::vector<std::string>{"第0条", "第1条", "第2条", "快一分钟"}));
}

// The older page can consist wholly of rows that are already on screen. If the pull stopped there
// it would add nothing, and each further pull would read the same page again, so the older texts
// would never be reached. It therefore has to go on until it finds unseen messages.
TEST_F(SmsListVCTest, APageWhoseMessagesAllShowAlreadyDoesNotHideTheOlderOnes) {
    storeTexts(50);
    const auto chat = openChat();
    ASSERT_EQ(texts(*chat).front(), "第30条");
    // Twenty messages stamped right before the first row arrive late, in one offline batch.
    const auto firstStamp =
        std::static_pointer_cast<MessageModel>(chat->model()->modelItemArray().front())
            ->message->timestamp();
    std::vector<sys::IMMessagePtr> batch;
    {
        sys::IMStore store(sys::Paths::library() / "IMStore" /
                           LianxuPushManger::chatIDForUserID(kManID));
        for (int i = 0; i < 20; ++i) {
            auto late = std::make_shared<sys::IMMessage>(
                "late" + std::to_string(i), LianxuPushManger::chatIDForUserID(kManID),
                std::vector{sys::IMMessageBody::textBody("晚到" + std::to_string(i))});
            late->setFrom(LianxuPushManger::chatIDForUserID(kPartnerID));
            late->setConversationChatter(late->from());
            // Fills the twenty milliseconds directly before the first row: i = 0 gives firstStamp
            // - 20 and i = 19 gives firstStamp - 1. That is exactly one page of messages, all of
            // them already appended at the end of the list.
            late->setTimestamp(firstStamp - 20 + i);
            ASSERT_EQ(store.addMessage(*late), sys::IMStore::Insert::Added);
            batch.push_back(std::move(late));
        }
    }
    chat->didReceiveOfflineMessages(batch);
    settle(*chat);
    ASSERT_EQ(texts(*chat).size(), 40u);

    chat->pullDownRefreshControlDidStartRefreshing(*chat->slimeView());
    settle(*chat);
    auto rows = texts(*chat);
    // The first page gave rows 30 to 49 and the batch 20 more, so 40. The pull passes over the
    // batch and adds 第10条 to 第29条, which makes 60 with the batch still shown once.
    ASSERT_EQ(rows.size(), 60u) << "the pull reaches past the page that showed already";
    EXPECT_EQ(rows.front(), "第10条");
    EXPECT_EQ(rows[19], "第29条");
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "晚到0"), 1);

    // Ten texts are left, 第0条 to 第9条, so a short last page takes the count from 60 to 70.
    chat->pullDownRefreshControlDidStartRefreshing(*chat->slimeView());
    settle(*chat);
    rows = texts(*chat);
    ASSERT_EQ(rows.size(), 70u);
    EXPECT_EQ(rows.front(), "第0条");
}

TEST_F(SmsListVCTest, PullingDownWithNothingOlderChangesNothing) {
    storeTexts(5);
    const auto chat = openChat();
    // Remembered because an empty page must not move the list either: re-anchoring to a row that
    // was not added would make the screen jump.
    const double offset = chat->tableView()->contentOffset().y;
    chat->pullDownRefreshControlDidStartRefreshing(*chat->slimeView());
    settle(*chat);
    EXPECT_EQ(texts(*chat).size(), 5u);
    EXPECT_EQ(chat->tableView()->contentOffset().y, offset);
}

TEST_F(SmsListVCTest, AMessageInFrontIsMarkedReadOneInTheBackgroundIsNot) {
    const auto chat = openChat();
    goddessSends("在吗");
    loop().runUntil([&] { return texts(*chat).size() == 1; });
    settle(*chat);
    EXPECT_EQ(chat->conversation()->unreadMessagesCount(), 0);

    // Walks through the two ways a chat can be out of sight. First the application is in the
    // background with the chat on top; then it is active again but another screen covers the chat.
    // In both the row is still added, while the unread count grows from 0 to 1 and then to 2.
    sys::Application::shared().setApplicationStateForTesting(sys::ApplicationState::Background);
    goddessSends("人呢");
    loop().runUntil([&] { return texts(*chat).size() == 2; });
    settle(*chat);
    EXPECT_EQ(chat->conversation()->unreadMessagesCount(), 1);
    EXPECT_EQ(chat->tableView()->numberOfRowsInSection(0), 2);

    sys::Application::shared().setApplicationStateForTesting(sys::ApplicationState::Active);
    navigator->pushViewController(std::make_shared<sys::ViewController>(), false);
    EXPECT_TRUE(chat->isInvisible());
    goddessSends("看到了吗");
    loop().runUntil([&] { return texts(*chat).size() == 3; });
    settle(*chat);
    EXPECT_EQ(chat->conversation()->unreadMessagesCount(), 2) << "covered by another screen";
}

// The finish value in the extension decides. "1", "2" and "3" are announced under the same value
// as the tool; "4", "5" and a message without the entry still become rows, six in all, but post
// nothing.
TEST_F(SmsListVCTest, ToolAnswersAreAnnouncedByTheirFinishCode) {
    const auto chat = openChat();
    std::vector<std::string> announced;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_TOOS_RECEIVE_SUCCESS, [&](const sys::Notification& note) {
            announced.push_back(note.userInfo["tool"].asString());
        });
    for (const char* finish : {"1", "2", "3", "4", "5", ""}) {
        sys::Dictionary extra;
        // The empty entry stands for a message that has no finish key at all, which is different
        // from one whose value is empty.
        if (*finish) extra.set("finish", finish);
        goddessSends("我的回答", extra);
    }
    loop().runUntil([&] { return texts(*chat).size() == 6; });
    EXPECT_EQ(announced, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(chat->rightNavbar()->viewWithTag(SmsListVC::kRedDotTag)->isHidden())
        << "an announced answer shows the red dot";
    // The block refers to a local vector and the centre outlives the test, so the observer must go
    // before the function returns. A later post would otherwise write into a destroyed object.
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(SmsListVCTest, MessagesOfOtherConversationsGetNoRow) {
    const auto chat = openChat();
    // A second client on its own transport acts as another phone, so the shared client stays
    // logged in as the man. The stranger's message is sent ahead of the goddess's; waiting for her
    // row gives it the time to arrive and be turned away.
    auto stranger = std::make_unique<sys::IMClient>(std::make_unique<sys::IMHubTransport>());
    loginIM(*stranger, LianxuPushManger::chatIDForUserID("3"));
    ChatSendHelper::sendTextMessageWithString("你好", LianxuPushManger::chatIDForUserID(kManID),
                                              false, false, sys::Value(), *stranger);
    goddessSends("我在");
    loop().runUntil([&] { return texts(*chat).size() == 1; });
    settle(*chat);
    EXPECT_EQ(texts(*chat), std::vector<std::string>{"我在"});
    EXPECT_EQ(QYStatusBarNotification::shareInstance().count(), 0) << "a man has no banner";
}

TEST_F(SmsListVCTest, TheFirstReplyIsReportedOncePerPairAndOnlyForItsOwnMessages) {
    const auto chat = openChat();
    EXPECT_FALSE(chat->isChat());
    // An empty batch is the edge case: it must not count as a first reply, or the pair would be
    // reported and marked without any message.
    chat->addChatToMessages({});
    settle(*chat);
    EXPECT_EQ(replyReports(), 0u) << "nothing of this pair was appended";

    goddessSends("你好");
    loop().runUntil([&] { return chat->isChat(); });
    ASSERT_EQ(replyReports(), 1u);
    // The report itself: other requests of the chat (its partner's details) may come after it.
    const auto report = service.requests("GET", "/api/user/user_reply").back();
    EXPECT_EQ(report.queryValue("uid"), "2");
    EXPECT_EQ(report.queryValue("token"), kToken);
    // The key on the device is made of both ids, the partner's 2 and the man's 1001. Its presence
    // is what stops a second report, both for later messages and for a chat opened again.
    EXPECT_FALSE(sys::UserDefaults::standard().objectForKey("TARGETID2SENDERID1001").isNothing());

    chat->sendMessage("在的");
    goddessSends("好");
    loop().runUntil([&] { return texts(*chat).size() == 3; });
    settle(*chat);
    EXPECT_EQ(replyReports(), 1u);

    navigator->popToRootViewControllerAnimated(false);
    const auto reopened = openChat();
    EXPECT_TRUE(reopened->isChat()) << "the pair's key is on the device";
}

TEST_F(SmsListVCTest, AReplyReportAnsweredAfterTheChatClosedStillKeepsThePairsKey) {
    auto chat = openChat();
    // Holding the reply opens the gap between the request leaving and its answer. Waiting until
    // one request is held shows that it left before the chat is closed; without that, closing
    // might come first and the case would prove nothing.
    service.hold("GET", "/api/user/user_reply");
    goddessSends("你好");
    ASSERT_TRUE(
        loop().runUntil([&] { return service.waiting("GET", "/api/user/user_reply") == 1; }));
    navigator->popToRootViewControllerAnimated(false);
    // The test's own reference goes too, so the answer has to do its work without relying on this
    // screen being kept alive by the test.
    chat.reset();
    service.release("GET", "/api/user/user_reply");
    EXPECT_TRUE(loop().runUntil([] {
        return !sys::UserDefaults::standard().objectForKey("TARGETID2SENDERID1001").isNothing();
    }));
    EXPECT_TRUE(openChat()->isChat()) << "the reply is not counted a second time";
}
// A reply belongs to the session its request went out under: once that session has ended
// (a logout, another sign-in) it opens no screen, shows nothing and stores nothing.
TEST_F(SmsListVCTest, RepliesOfAnEndedSessionLeaveScreensAndStoredDataAlone) {
    constexpr const char* kPairKey = "TARGETID2SENDERID1001";
    bool gateOpened = false;
    // One row per request whose answer has a visible effect. The first function sends the request
    // through the chat; the second tells whether the effect happened, so the same steps below
    // serve a screen, a flag and a stored key alike.
    struct Reply {
        const char* name;
        const char* path;
        std::function<void(SmsListVC&)> ask;
        std::function<bool()> acted;
    };
    const Reply replies[] = {
        {"the chat gate", ChatPermission::kCheckPath,
         [&](SmsListVC& chat) {
             ChatPermission::requestChatpermissionWithUser(*chat.userInfo(), "3",
                                                           [&] { gateOpened = true; });
         },
         [&] { return gateOpened; }},
        {"the first reply's report", "/api/user/user_reply",
         [&](SmsListVC&) { goddessSends("你好"); },
         [&] { return !sys::UserDefaults::standard().objectForKey(kPairKey).isNothing(); }},
        {"a red packet's state", SmsListVC::kAwardStatusPath,
         [&](SmsListVC& chat) { chat.requestForAwardStatusWithOrderID("A9"); },
         [&] { return navigator->topViewController() != navigator->viewControllers().at(1); }},
    };
    service.reply("GET", ChatPermission::kCheckPath,
                  R"({"errCode":200,"data":{"user_status":"1","call_nums":"","msg":""}})");
    service.reply("GET", SmsListVC::kAwardStatusPath,
                  R"({"errCode":200,"data":{"order_id":"A9","status":"1","price":"2.0"}})");
    // The session cases come from a shared table: each has an action to run in the meantime and a
    // flag saying whether the session still stands after it. Another sign-in is done here as the
    // user 1002.
    for (const accounttest::SessionCase& session :
         accounttest::sessionCases([] { signIn("1002", "路人", 1); })) {
        for (const Reply& reply : replies) {
            SCOPED_TRACE(std::string(session.name) + ", " + reply.name);
            // Everything the previous round changed is put back before the chat opens: the man is
            // signed in, the flag is down and the pair's key is removed. With the key left in
            // place the chat would count as already replied to and send no report to hold.
            signInMan();
            gateOpened = false;
            sys::UserDefaults::standard().removeObjectForKey(kPairKey);
            const auto chat = openChat();
            service.hold("GET", reply.path);
            reply.ask(*chat);
            // The request must be on its way before the session changes, because a reply belongs
            // to the session it was asked under. Starting the change earlier would send the
            // request under the wrong one.
            ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", reply.path) == 1; }));
            session.meanwhile();
            service.release("GET", reply.path);
            AppWindowTest::settle();
            settle(*chat);
            // A screen opened by the answer needs its transition to finish before the stack is
            // compared.
            clock().advance(sys::ViewController::kTransitionDuration);
            loop().runUntilIdle();
            // Compared with the flag and not simply with false: where the session stands the
            // effect must appear, which shows that the held reply really would have acted in the
            // other cases.
            EXPECT_EQ(reply.acted(), session.stands);
            EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());
            navigator->popToRootViewControllerAnimated(false);
            loop().runUntilIdle();
        }
    }
}

TEST_F(SmsListVCTest, OfflineMessagesAreAppendedByIdNeverDroppedAsABatch) {
    storeTexts(5);
    const auto chat = openChat();
    // Logging off makes the next two messages wait at the service, so they reach the phone
    // together at the login. The five stored rows plus these two give the 7 waited for.
    ASSERT_EQ(sys::IMClient::shared().logoff(false), std::nullopt);
    goddessSends("离线一");
    clock().advance(1);
    goddessSends("离线二");
    loop().runUntilIdle();
    loginIM(sys::IMClient::shared(), LianxuPushManger::chatIDForUserID(kManID));
    loop().runUntil([&] { return texts(*chat).size() == 7; });
    settle(*chat);
    EXPECT_EQ(texts(*chat).back(), "离线二");

    // A batch holding a message already shown appends only the others.
    auto shown = row(*chat, 3)->message;
    auto again = row(*chat, 6)->message;
    // Rows 3 and 6 of the seven are both on screen, one from the store and one from the login
    // batch, so nothing is left to append and the count stays at 7.
    chat->didReceiveOfflineMessages({shown, again});
    settle(*chat);
    EXPECT_EQ(texts(*chat).size(), 7u);
}

// Ids are each sender's own: the goddess's phone may give her message an id one of his
// messages has. The chat shows hers at once, live or in the batch after a login, and a later
// state change of his message stays on his row.
TEST_F(SmsListVCTest, APartnersMessageUnderOneOfMyIdsShowsAtOnce) {
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "live");
        // Both rounds talk to the same partner, and the second must not start with the first one's
        // two rows.
        sys::IMClient::shared().removeConversation(LianxuPushManger::chatIDForUserID(kPartnerID),
                                                   true, false);
        const auto chat = openChat();
        const auto mine = chat->sendMessage("我的");
        settle(*chat);
        // His message has to reach her first; the inbox is then emptied so that the next round can
        // wait for a count of 1 again.
        ASSERT_TRUE(loop().runUntil([&] { return inbox->messages.size() == 1; }));
        inbox->messages.clear();
        if (offline) {
            ASSERT_EQ(sys::IMClient::shared().logoff(false), std::nullopt);
        }
        // Built by hand because the normal send helper would pick its own id. Taking his message's
        // id is what sets up the clash.
        auto hers = std::make_shared<sys::IMMessage>(
            mine->messageId(), LianxuPushManger::chatIDForUserID(kManID),
            std::vector{sys::IMMessageBody::textBody("她的")});
        hers->setExt(sys::Value(sys::Dictionary{
            {"sender", sys::Dictionary{{"uid", kPartnerID}, {"nickname", "苏小暖"}}},
            {"target", sys::Dictionary{{"uid", kManID}, {"nickname", "林默"}}}}));
        goddessPhone->sendMessage(hers);
        loop().runUntilIdle();
        if (offline) loginIM(sys::IMClient::shared(), LianxuPushManger::chatIDForUserID(kManID));
        loop().runUntil([&] { return texts(*chat).size() == 2; });
        settle(*chat);
        EXPECT_EQ(texts(*chat), (std::vector<std::string>{"我的", "她的"}));
        EXPECT_FALSE(row(*chat, 1)->isSender);

        // Replays the delivery answer for his message while both rows share an id. A lookup by id
        // alone could hit her row and replace its text with his; the sender has to be part of the
        // match.
        chat->didSendMessage(mine, std::nullopt);
        settle(*chat);
        EXPECT_EQ(texts(*chat), (std::vector<std::string>{"我的", "她的"}))
            << "his refreshed message stays on his row";
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
    }
}

TEST_F(SmsListVCTest, AnEmptyTextIsRefusedWithAToastTheReturnKeySends) {
    const auto chat = openChat();
    // The refusal belongs to the input bar's path. Calling sendMessage with an empty text, as the
    // first case does, sends it.
    chat->didSendText("");
    loop().runUntilIdle();
    EXPECT_TRUE(shows(SmsListVC::kEmptyTextToast));

    const auto& field = chat->chatToolBar()->inputTextView();
    ASSERT_TRUE(field->becomeFirstResponder());
    field->insertText("晚上好😊");
    // A line break in the field works as the return key: the text goes out and the field is
    // emptied instead of getting a second line.
    field->insertText("\n");
    settle(*chat);
    EXPECT_TRUE(field->text().empty());
    loop().runUntil([&] { return inbox->messages.size() == 1; });
    // The emoticon is exchanged for its code on the way out, while the man's own row keeps the
    // picture. The two-phone case shows the way back, where the code in her message becomes the
    // emoticon again.
    EXPECT_EQ(inbox->messages[0]->firstBody()->text, "晚上好[):]")
        << "emoticons travel as their codes";
    EXPECT_EQ(texts(*chat), std::vector<std::string>{"晚上好😊"});
}

TEST_F(SmsListVCTest, HoldingTheRecordButtonSendsTheClipWithItsDuration) {
    const auto chat = openChat();
    const auto& button = chat->chatToolBar()->recordButton();
    sys::AudioDevice::shared().injectInput(tone(3));
    button->sendActions(sys::ControlEvent::TouchDown);
    loop().runUntilIdle();
    EXPECT_TRUE(chat->isRecording());
    // While a finger records, the navigation view takes no touches, so the user cannot leave the
    // chat with the same press. Each way a press can end has to switch this back on, which is why
    // so many cases below check it.
    EXPECT_FALSE(navigator->view()->isUserInteractionEnabled());
    EXPECT_TRUE(chat->chatToolBar()->recordView()->superview() == chat->view());
    // Held for 2.5 seconds and announced as 2: the duration is cut to whole seconds, not rounded.
    clock().advance(2.5);
    button->sendActions(sys::ControlEvent::TouchUpInside);
    loop().runUntil([&] { return inbox->messages.size() == 1; });
    EXPECT_TRUE(navigator->view()->isUserInteractionEnabled());
    EXPECT_EQ(inbox->messages[0]->firstBody()->type, sys::IMBodyType::Voice);
    EXPECT_EQ(inbox->messages[0]->firstBody()->duration, 2);
    EXPECT_EQ(inbox->messages[0]->firstBody()->displayName, "audio");
    EXPECT_EQ(chat->chatToolBar()->recordView()->superview(), nullptr);
}

TEST_F(SmsListVCTest, ATooShortPressShowsTheHintAndDisablesTheButtonForASecond) {
    const auto chat = openChat();
    const auto& button = chat->chatToolBar()->recordButton();
    button->sendActions(sys::ControlEvent::TouchDown);
    loop().runUntilIdle();
    // Half a second is under the least length for a clip. The button is then disabled for a
    // second, so an immediate second press cannot start while the hint shows.
    clock().advance(0.5);
    button->sendActions(sys::ControlEvent::TouchUpInside);
    loop().runUntilIdle();
    EXPECT_TRUE(chat->view()->findByText(SmsListVC::kTooShortHint));
    EXPECT_FALSE(button->isEnabled());
    clock().advance(1);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(inbox->messages.size(), 0u);
}

// The finger leaving the button ends the recording there and then; coming back and lifting on
// the button finds none and sends nothing.
TEST_F(SmsListVCTest, LeavingTheRecordButtonCancelsAtOnceAndComingBackSendsNothing) {
    for (const bool comesBack : {false, true}) {
        SCOPED_TRACE(comesBack ? "lifted back on the button" : "lifted outside");
        const auto chat = openChat();
        auto& touch = sys::EventDispatch::sharedInstance();
        const sys::Point inside = pressRecordButton(*chat);
        ASSERT_TRUE(chat->isRecording());
        clock().advance(1.5);
        // The move of 150 points up takes the finger off the button. It starts from the button's
        // centre, which is what the helper returned.
        const sys::Point away{inside.x, inside.y - 150};
        touch.touchMove(away);
        // Checked straight after the move, before the loop runs, so the cancel has to happen
        // inside the touch event. The file must be gone by then as well, not merely the recording
        // flag cleared.
        EXPECT_FALSE(chat->isRecording()) << "cancelled as the finger left";
        EXPECT_FALSE(sys::AudioDeviceService::shared().isRecording());
        EXPECT_EQ(recordingFiles(), 0u);
        EXPECT_TRUE(navigator->view()->isUserInteractionEnabled());
        EXPECT_EQ(chat->chatToolBar()->recordView()->superview(), nullptr);
        clock().advance(1.5);
        if (comesBack) touch.touchMove(inside);
        touch.touchUp(comesBack ? inside : away);
        settle(*chat);
        EXPECT_FALSE(sys::AudioDeviceService::shared().isRecording());
        // The hint appears only for the finger that returned. Its lift on the button counts as the
        // end of a press without a recording, which is treated like one that was too short; a lift
        // outside is silent.
        EXPECT_EQ(static_cast<bool>(chat->view()->findByText(SmsListVC::kTooShortHint)), comesBack)
            << "a lift on the button finds no recording";
        clock().advance(2);
        settle(*chat);
        EXPECT_TRUE(inbox->messages.empty());
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
    }
}

// With the microphone refused, the start, the lift and each cancel ask for it, and each refusal
// shows the settings alert; nothing is recorded or sent, and the screen takes touches again.
TEST_F(SmsListVCTest, WithTheMicrophoneRefusedEachStepOfAPressShowsTheAlert) {
    struct Case {
        const char* name;
        bool leaves;     // the finger leaves the button while pressing
        bool liftsAway;  // and is lifted outside it
        int alerts;
    };
    // The start and the lift each ask once, which gives 2 alerts wherever the finger is raised.
    // Sliding off adds a cancel of its own before the lift, so the third case gives 3.
    const Case cases[] = {
        {"lifted on the button", false, false, 2},
        {"lifted outside the button", false, true, 2},
        {"slid off the button, then lifted", true, true, 3},
    };
    sys::AudioSession::sharedInstance().setRecordPermissionForTesting(
        sys::RecordPermission::Denied);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chat = openChat();
        auto& touch = sys::EventDispatch::sharedInstance();
        const sys::Point inside = pressRecordButton(*chat);
        clock().advance(2);
        const sys::Point away{inside.x, inside.y - 150};
        if (c.leaves) touch.touchMove(away);
        touch.touchUp(c.liftsAway ? away : inside);
        settle(*chat);
        int alerts = 0;
        // Dismisses the alerts one by one and counts them, since more than one may be waiting. The
        // bound of 10 ends the loop if dismissing ever brought up a new alert each time; the count
        // would then miss the expected number and the test would fail instead of hanging.
        while (!sys::AlertView::visibleAlerts().empty() && alerts < 10) {
            const auto alert = sys::AlertView::visibleAlerts().front();
            EXPECT_EQ(alert->message(), QYRecordAudio::kRefusalMessage);
            alert->pressButtonWithTitle("取消");
            loop().runUntilIdle();
            ++alerts;
        }
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_EQ(recordingFiles(), 0u);
        EXPECT_TRUE(navigator->view()->isUserInteractionEnabled());
        EXPECT_FALSE(chat->view()->findByText(SmsListVC::kTooShortHint));
        EXPECT_TRUE(inbox->messages.empty());
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
    }
}

// A press held with the microphone refused when the session ends: the window starting over
// cancels the finger, and that cancel shows no alert over the login screen.
TEST_F(SmsListVCTest, APressCancelledAtTheLogoutShowsNoAlertAfterIt) {
    sys::AudioSession::sharedInstance().setRecordPermissionForTesting(
        sys::RecordPermission::Denied);
    pressRecordButton(*openChat());
    ASSERT_EQ(sys::AlertView::visibleAlerts().size(), 1u) << "the press asked";
    // The alert from the press itself is closed first, so any alert found at the end can only come
    // from the cancel. The finger is still down at this point.
    sys::AlertView::visibleAlerts().front()->pressButtonWithTitle("取消");
    loop().runUntilIdle();

    UserCenter::sharedInstance().logout();
    // As the app does at a logout: the login screen's stack, then the window starts over.
    auto next =
        std::make_shared<sys::NavigationController>(std::make_shared<sys::ViewController>());
    // The fixture's navigator is replaced along with the window's root, so that whatever uses it
    // later works on the stack that is showing.
    delegate->setRootNavigatorController(next);
    window()->startOverWithRootViewController(next);
    navigator = next;
    loop().runUntilIdle();
    EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());
}

// The microphone already granted, the recording starts with the press, not a turn later: the
// clip is as long as the finger was held.
TEST_F(SmsListVCTest, AGrantedMicrophoneRecordsFromThePress) {
    const auto chat = openChat();
    const auto& button = chat->chatToolBar()->recordButton();
    sys::AudioDevice::shared().injectInput(tone(3));
    // No loop turn runs between the press and the next check, nor between the lift and the one
    // after it. Starting or stopping a turn late would therefore be caught here, and the 2 seconds
    // held are the 2 seconds announced.
    button->sendActions(sys::ControlEvent::TouchDown);
    EXPECT_TRUE(sys::AudioDeviceService::shared().isRecording()) << "recording in the press";
    clock().advance(2);
    button->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_FALSE(sys::AudioDeviceService::shared().isRecording()) << "stopped in the lift";
    ASSERT_TRUE(loop().runUntil([&] { return inbox->messages.size() == 1; }));
    EXPECT_EQ(inbox->messages[0]->firstBody()->duration, 2);
}

TEST_F(SmsListVCTest, GoingToTheBackgroundDuringAPressCancelsTheRecording) {
    const auto chat = openChat();
    chat->chatToolBar()->recordButton()->sendActions(sys::ControlEvent::TouchDown);
    loop().runUntilIdle();
    ASSERT_TRUE(sys::AudioDeviceService::shared().isRecording());
    sys::NotificationCenter::defaultCenter().post(kAppEnterBackgroundNotification);
    loop().runUntilIdle();
    EXPECT_FALSE(sys::AudioDeviceService::shared().isRecording());
    EXPECT_TRUE(navigator->view()->isUserInteractionEnabled());
    EXPECT_EQ(chat->chatToolBar()->recordView()->superview(), nullptr);

    // The second press is followed at once by the notification, with the loop not run in between,
    // so whatever the press left for a later turn finds it already over and must not start the
    // microphone.
    chat->chatToolBar()->recordButton()->sendActions(sys::ControlEvent::TouchDown);
    sys::NotificationCenter::defaultCenter().post(kAppEnterBackgroundNotification);
    loop().runUntilIdle();
    EXPECT_FALSE(sys::AudioDeviceService::shared().isRecording())
        << "a press that ended before the microphone was granted records nothing";
    EXPECT_TRUE(navigator->view()->isUserInteractionEnabled());
}

// A press the window ends without a lift (its start-over, a second touch) sends nothing: the
// microphone stops, the recording leaves no file and the screen takes touches again.
TEST_F(SmsListVCTest, APressEndedWithoutALiftDiscardsItsRecording) {
    const auto chat = openChat();
    pressRecordButton(*chat);
    ASSERT_TRUE(sys::AudioDeviceService::shared().isRecording());
    // Three seconds are enough for a clip that would be sent after a normal lift, so an empty
    // inbox at the end comes from the cancel and not from the length.
    clock().advance(3);
    sys::EventDispatch::sharedInstance().cancelTouchIn(*window());
    settle(*chat);
    EXPECT_FALSE(sys::AudioDeviceService::shared().isRecording());
    EXPECT_EQ(recordingFiles(), 0u);
    EXPECT_TRUE(navigator->view()->isUserInteractionEnabled());
    EXPECT_EQ(chat->chatToolBar()->recordView()->superview(), nullptr);
    clock().advance(2);
    settle(*chat);
    EXPECT_TRUE(inbox->messages.empty());
}

// The chat going away while the button is held ends its recording and gives the navigation
// stack its touches back.
TEST_F(SmsListVCTest, AChatThatGoesMidPressEndsItsRecording) {
    auto chat = openChat();
    chat->chatToolBar()->recordButton()->sendActions(sys::ControlEvent::TouchDown);
    loop().runUntilIdle();
    ASSERT_TRUE(sys::AudioDeviceService::shared().isRecording());
    ASSERT_FALSE(navigator->view()->isUserInteractionEnabled());
    clock().advance(3);
    // Watches the chat without keeping it alive. The recording in progress must not own the
    // screen: if a pending callback held a strong reference, the pointer would not expire and the
    // cleanup tied to the chat's end would never run.
    const std::weak_ptr<SmsListVC> gone = chat;
    navigator->popToRootViewControllerAnimated(false);
    chat.reset();
    loop().runUntilIdle();
    ASSERT_TRUE(gone.expired());
    EXPECT_FALSE(sys::AudioDeviceService::shared().isRecording());
    EXPECT_EQ(recordingFiles(), 0u);
    EXPECT_TRUE(navigator->view()->isUserInteractionEnabled());
}

// A man holds the record button when his session ends: the microphone stops then. The next man
// who signs in on the phone records afresh, and his partner receives only his own short clip.
TEST_F(SmsListVCTest, ALogoutEndsTheRecordingAndTheNextMansClipIsHisOwn) {
    // Stays in scope through the whole test, so the microphone must stop because of the logout and
    // not because the screen was destroyed.
    const auto earlier = openChat();
    pressRecordButton(*earlier);
    ASSERT_TRUE(sys::AudioDeviceService::shared().isRecording());
    clock().advance(53);
    UserCenter::sharedInstance().logout();
    // Checked before the loop runs: the recording ends, and its file is gone, by the time logout
    // returns.
    EXPECT_FALSE(sys::AudioDeviceService::shared().isRecording()) << "the microphone is off";
    EXPECT_EQ(recordingFiles(), 0u) << "nothing heard is kept";

    // As the app does at a logout, the window starts over; then the next man signs in.
    auto next =
        std::make_shared<sys::NavigationController>(std::make_shared<sys::ViewController>());
    window()->startOverWithRootViewController(next);
    delegate->setRootNavigatorController(next);
    navigator = next;
    loop().runUntilIdle();
    signIn("1003", "周川", 1);
    // The account and the messaging login are separate. The shared client is still the earlier
    // man's after the new sign-in, so it has to log off before it can log in as 1003; the sender
    // check below depends on it.
    EXPECT_EQ(sys::IMClient::shared().logoff(false), std::nullopt);
    loginIM(sys::IMClient::shared(), LianxuPushManger::chatIDForUserID("1003"));

    const auto chat = openChat();
    const sys::Point inside = pressRecordButton(*chat);
    ASSERT_TRUE(sys::AudioDeviceService::shared().isRecording());
    clock().advance(2.5);
    sys::EventDispatch::sharedInstance().touchUp(inside);
    ASSERT_TRUE(loop().runUntil([&] { return !inbox->messages.empty(); }));
    settle(*chat);
    ASSERT_EQ(inbox->messages.size(), 1u);
    EXPECT_EQ(inbox->messages[0]->from(), LianxuPushManger::chatIDForUserID("1003"));
    // The second hold lasted 2.5 seconds, so 2 is right. Had the earlier recording gone on, its 53
    // seconds would show in this number.
    EXPECT_EQ(inbox->messages[0]->firstBody()->duration, 2) << "his own clip only";
}

// The lift writes the clip before its answer comes. When the session ends in that same turn,
// or the chat goes, nobody sends the clip: its file goes with the answer.
TEST_F(SmsListVCTest, AClipNobodySendsLeavesNoFile) {
    // Declared outside the loop because the extra case lets go of it from inside its lambda. That
    // case adds the chat's own end to the table of session changes, with a flag of false since no
    // clip is to be sent.
    std::shared_ptr<SmsListVC> chat;
    auto cases = accounttest::sessionCases([] { signIn("1002", "路人", 1); });
    cases.push_back({"the chat went with the lift",
                     [&] {
                         navigator->popToRootViewControllerAnimated(false);
                         chat.reset();
                     },
                     false});
    for (const accounttest::SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        signInMan();
        chat = openChat();
        const sys::Point inside = pressRecordButton(*chat);
        clock().advance(4);
        sys::EventDispatch::sharedInstance().touchUp(inside);
        // The loop has not run since the lift, so the file exists while the answer that leads to
        // sending is still to come. The change of session is placed in exactly this gap.
        ASSERT_EQ(recordingFiles(), 1u) << "the clip is written in the lift";
        c.meanwhile();
        // The chat may be touched only when the session stands: the added case has already reset
        // the pointer, and settling on it would dereference null.
        if (c.stands) {
            ASSERT_TRUE(loop().runUntil([&] { return inbox->messages.size() == 1; }));
            settle(*chat);
        }
        loop().runUntilIdle();
        // A sent clip keeps its file, an unsent one leaves none. The folder is removed below so
        // that the kept file does not count in the next round.
        EXPECT_EQ(recordingFiles(), c.stands ? 1u : 0u);
        EXPECT_EQ(inbox->messages.size(), c.stands ? 1u : 0u);
        inbox->messages.clear();
        std::filesystem::remove_all(sys::AudioDeviceService::recordingsFolder());
        navigator->popToRootViewControllerAnimated(false);
        chat.reset();
        loop().runUntilIdle();
    }
}

TEST_F(SmsListVCTest, PhotosNeedTheLibraryAndGoOutAsPictures) {
    const auto chat = openChat();
    // A refused library gives an alert and no picker. With the permission not yet decided, the
    // picker does open once the loop has run.
    sys::PhotoLibrary::shared().setAuthorizationStatusForTesting(
        sys::PhotoAuthorizationStatus::Denied);
    chat->onClickPhoto();
    loop().runUntilIdle();
    ASSERT_EQ(sys::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(sys::AlertView::visibleAlerts()[0]->message(), SmsListVC::kPhotoDeniedMessage);
    EXPECT_EQ(chat->presentedViewController(), nullptr);
    sys::AlertView::visibleAlerts()[0]->pressButtonWithTitle("取消");

    sys::PhotoLibrary::shared().setAuthorizationStatusForTesting(
        sys::PhotoAuthorizationStatus::NotDetermined);
    chat->onClickPhoto();
    loop().runUntilIdle();
    ASSERT_TRUE(chat->imagePicker());
    // The picker covers the chat, so the chat counts as out of sight, which matters for marking
    // messages read. The flag has to drop again when the picture is chosen.
    EXPECT_TRUE(chat->isInvisible());
    chat->imagePicker()->pickImageForTesting(
        sys::Image::blank({40, 30}, 1, sys::Color::rgb255(200, 40, 40)));
    loop().runUntil([&] { return inbox->messages.size() == 1; });
    EXPECT_FALSE(chat->isInvisible());
    EXPECT_EQ(inbox->messages[0]->firstBody()->type, sys::IMBodyType::Image);
    settle(*chat);
    EXPECT_EQ(row(*chat, 0)->type, 2);
}

TEST_F(SmsListVCTest, PlaybackStateFollowsTapsAcrossTwoClips) {
    const auto chat = openChat();
    goddessSendsVoice(2);
    clock().advance(1);
    goddessSendsVoice(3);
    loop().runUntil([&] { return texts(*chat).size() == 2; });
    settle(*chat);
    const auto first = row(*chat, 0);
    const auto second = row(*chat, 1);
    ASSERT_EQ(first->type, 5);
    EXPECT_FALSE(first->isPlayed);

    // One tap changes three things together: the model's playing flag, the played mark in memory
    // and the same mark in the message's extension, which is what survives a reopened chat.
    chat->onClickSmsAudio(first);
    EXPECT_TRUE(chat->isPlayingAudio());
    EXPECT_TRUE(first->isPlaying);
    EXPECT_TRUE(first->isPlayed);
    EXPECT_TRUE(MessageExt::isPlayed(first->message->ext())) << "the mark is stored";
    EXPECT_TRUE(sys::AudioDeviceService::shared().isPlaying());

    // One clip plays at a time. Starting the second has to clear the first row's flag as well as
    // move the shared manager's current model, or two rows would appear to play.
    chat->onClickSmsAudio(second);
    EXPECT_FALSE(first->isPlaying) << "a second clip stops the first";
    EXPECT_TRUE(second->isPlaying);
    EXPECT_EQ(MessageReadManager::defaultManager()->audioMessageModel(), second);

    // A tap on the clip that is playing stops it instead of starting it over.
    chat->onClickSmsAudio(second);
    EXPECT_FALSE(second->isPlaying);
    EXPECT_FALSE(chat->isPlayingAudio());
    EXPECT_FALSE(sys::AudioDeviceService::shared().isPlaying());

    chat->onClickSmsAudio(first);
    // The first clip lasts 2 seconds, so 2.5 take it past its end. No tap is involved: the
    // player's own finish has to clear the flags.
    clock().advance(2.5);
    loop().runUntilIdle();
    EXPECT_FALSE(first->isPlaying) << "the end of the clip";
    EXPECT_FALSE(chat->isPlayingAudio());
}

// A clip tapped just before a logout or another sign-in stops with the session, the chat still
// held: nothing plays on for the next person, and neither the chat nor the clip's row shows it
// playing. So with a clip that cannot be played, whose answer comes after the session ended.
TEST_F(SmsListVCTest, AClipStopsWhenItsSessionEnds) {
    // Reads the animation from the cell on screen, not from the model. The table is first made to
    // lay out the row, because a cell exists only for rows that have been laid out; without a cell
    // or a bubble the answer is false.
    const auto animates = [](SmsListVC& chat, std::int64_t index) {
        const auto table = chat.tableView();
        table->layoutRowsInRect(table->rectForRowAtIndexPath({0, index}));
        const auto cell = table->cellForRowAtIndexPath({0, index});
        const auto bubble = cell ? cell->findFirst<TVChatAudioBubbleView>() : nullptr;
        return bubble && bubble->animationImageView()->isAnimating();
    };
    for (const bool playable : {true, false}) {
        for (const accounttest::SessionCase& c :
             accounttest::sessionCases([] { signIn("1002", "路人", 1); })) {
            SCOPED_TRACE(std::string(c.name) + (playable ? "" : ", a clip that cannot be played"));
            signInMan();
            const auto chat = openChat();
            // Twenty seconds are far more than the one second that passes below, so a stopped clip
            // was ended by the session and not by its own length.
            goddessSendsVoice(20);
            ASSERT_TRUE(loop().runUntil([&] { return !chat->model()->modelItemArray().empty(); }));
            settle(*chat);
            // The newest row is taken, as clips of earlier rounds in the same conversation may
            // stand above it.
            const auto last = static_cast<std::int64_t>(chat->model()->modelItemArray().size()) - 1;
            const auto clip = row(*chat, static_cast<std::size_t>(last));
            ASSERT_EQ(clip->type, 5);
            if (!playable) {
                // Overwrites the downloaded file with plain text, so the tap starts normally and
                // the failure comes later. The row shows as playing in between, which is why the
                // flag is still expected right after the tap.
                ASSERT_TRUE(sys::writeFileAtomically(clip->chatVoice->localPath, "not a clip"));
            }
            chat->onClickSmsAudio(clip);
            ASSERT_TRUE(clip->isPlaying);

            c.meanwhile();
            clock().advance(1);
            loop().runUntilIdle();
            // Playing needs both a readable clip and a session that stands. The five checks that
            // follow look at the device, the chat, the model, the cell and the shared manager,
            // since each keeps its own idea of what plays.
            const bool plays = playable && c.stands;
            EXPECT_EQ(sys::AudioDeviceService::shared().isPlaying(), plays);
            EXPECT_EQ(chat->isPlayingAudio(), plays);
            EXPECT_EQ(clip->isPlaying, plays);
            EXPECT_EQ(animates(*chat, last), plays);
            EXPECT_EQ(MessageReadManager::defaultManager()->audioMessageModel() != nullptr, plays);

            // The clip of a standing session is still running here, and the player is shared, so
            // it is stopped before the next round begins.
            chat->stopAudioPlaying();
            navigator->popToRootViewControllerAnimated(false);
            loop().runUntilIdle();
        }
    }
}

// A clip whose link no longer answers (a service moved elsewhere) and whose file is not here:
// a tap says it is fetched, and then that the fetch failed, instead of playing silence.
TEST_F(SmsListVCTest, AClipThatCannotBeFetchedSaysSo) {
    const auto chat = openChat();
    goddessSendsVoice(2);
    loop().runUntil([&] { return texts(*chat).size() == 1; });
    settle(*chat);
    const auto clip = row(*chat, 0);
    ASSERT_EQ(clip->type, 5);
    struct Case {
        const char* name;
        sys::IMDownloadStatus status;
    };
    const Case cases[] = {{"its download failed", sys::IMDownloadStatus::Failed},
                          {"never fetched", sys::IMDownloadStatus::Pending},
                          {"fetched, the file gone", sys::IMDownloadStatus::Succeeded}};
    const auto window = sys::Application::shared().delegate()->window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither the local path nor the link leads to a file. What differs between the cases is
        // the stored download state; even "succeeded" must not be taken at its word when the file
        // is missing.
        clip->message->updateBody(0, [&](sys::IMMessageBody& body) {
            body.attachmentStatus = c.status;
            body.remotePath = "http://127.0.0.1:9/files/voice-of-an-earlier-run.amr";
            body.localPath = "/nonexistent/voice.amr";
        });
        // Hints of the previous round are removed first. Otherwise the search by text could find
        // the old one and the check would pass without a new hint.
        sys::ProgressHUD::hideAllHUDsForView(window, false);
        chat->onClickSmsAudio(clip);
        EXPECT_TRUE(window->findByText(SmsListVC::kVoiceDownloadingHint));
        EXPECT_FALSE(sys::AudioDeviceService::shared().isPlaying());
        // The fetch fails some turns later, so the second hint is waited for. The body's state
        // must end as Failed whatever it was before, which lets the next tap try again from a
        // known state.
        ASSERT_TRUE(loop().runUntil(
            [&] { return window->findByText(SmsListVC::kVoiceDownloadFailedHint) != nullptr; }));
        EXPECT_EQ(clip->message->firstBody()->attachmentStatus, sys::IMDownloadStatus::Failed);
    }
}

}  // namespace

namespace {

TEST_F(SmsListVCTest, TwoPhonesChatWithTextEmoticonsVoiceAndPictures) {
    const auto chat = openChat();
    const auto& field = chat->chatToolBar()->inputTextView();
    ASSERT_TRUE(field->becomeFirstResponder());
    field->insertText("你好");
    // The panel adds the emoticon behind the typed text, and sending from the panel sends the
    // whole field. That is why one message with both parts is expected, not two.
    chat->chatToolBar()->selectedFacialView(std::string("😊"), false);
    chat->chatToolBar()->sendFace();

    sys::AudioDevice::shared().injectInput(tone(3));
    chat->chatToolBar()->recordButton()->sendActions(sys::ControlEvent::TouchDown);
    loop().runUntilIdle();
    clock().advance(2.2);
    chat->chatToolBar()->recordButton()->sendActions(sys::ControlEvent::TouchUpInside);
    // The voice row is waited for before the picture is picked, so the order of the three messages
    // is fixed and the inbox can be checked by index.
    loop().runUntil([&] { return texts(*chat).size() == 2; });

    chat->onClickPhoto();
    loop().runUntilIdle();
    chat->imagePicker()->pickImageForTesting(
        sys::Image::blank({80, 60}, 1, sys::Color::rgb255(30, 120, 200)));
    ASSERT_TRUE(loop().runUntil([&] { return inbox->messages.size() == 3; }));
    EXPECT_EQ(inbox->messages[0]->firstBody()->text, "你好[):]");
    EXPECT_EQ(inbox->messages[1]->firstBody()->type, sys::IMBodyType::Voice);
    EXPECT_EQ(inbox->messages[1]->firstBody()->duration, 2);
    EXPECT_EQ(inbox->messages[2]->firstBody()->type, sys::IMBodyType::Image);

    goddessSends("收到[):]");
    clock().advance(1);
    goddessSendsVoice(1);
    clock().advance(1);
    ChatSendHelper::sendImageMessageWithImage(
        sys::Image::blank({60, 90}, 1, sys::Color::rgb255(200, 120, 30)),
        LianxuPushManger::chatIDForUserID(kManID), false, false,
        sys::Value::dictionary({{"sender", sys::Value::dictionary({{"uid", kPartnerID}})}}),
        *goddessPhone);
    ASSERT_TRUE(loop().runUntil([&] { return texts(*chat).size() == 6; }));
    // The row arrives before its thumbnail, so the count of 6 is not enough; the image is waited
    // for separately.
    ASSERT_TRUE(loop().runUntil([&] { return row(*chat, 5)->thumbnailImage != nullptr; }))
        << "the received picture's row is refreshed once its thumbnail is here";
    settle(*chat);

    std::vector<std::string> cells;
    for (std::size_t i = 0; i < 6; ++i)
        cells.push_back(SmsListVC::cellClassNameWithMessage(*row(*chat, i)));
    // The cell's name depends on the kind of message and on its side: his three rows are right
    // cells in the order sent, her three are left cells of the same kinds.
    EXPECT_EQ(cells, (std::vector<std::string>{"SmsTextRightCell", "SmsAudioRightCell",
                                               "SmsImageRightCell", "SmsTextLeftCell",
                                               "SmsAudioLeftCell", "SmsImageLeftCell"}));
    EXPECT_EQ(row(*chat, 0)->content, "你好😊");
    EXPECT_EQ(row(*chat, 3)->content, "收到😊");
    EXPECT_EQ(row(*chat, 4)->time, 1);
    EXPECT_EQ(chat->tableView()->numberOfRowsInSection(0), 6);
    chat->tableView()->layoutIfNeeded();
    EXPECT_FALSE(chat->tableView()->visibleCells().empty());
}

}  // namespace

namespace {

// Covers what happens as a chat opens and closes: the partner's card, the red dot, the profile
// button, unread counts and the banner. It uses everything from the base fixture and adds a reader
// for the dot.
class SmsListVCOpeningTest : public SmsListVCTest {
protected:
    // The dot is a tagged view in the right-hand navigation item that is hidden and shown, not
    // added and removed, so its hidden state is the answer. The item must already have been built.
    bool redDotShows(const SmsListVC& chat) const {
        return !chat.rightNavbar()->viewWithTag(SmsListVC::kRedDotTag)->isHidden();
    }
};

TEST_F(SmsListVCOpeningTest, TheFirstChatWithAUserShowsTheCardToAManOnce) {
    const auto first = openChat();
    ASSERT_TRUE(first->goddessInfoView());
    EXPECT_FALSE(redDotShows(*first));
    ASSERT_TRUE(loop().runUntil([&] { return first->isEnableSendAward(); }))
        << "the card shows once the user-info reply is here";
    // The times add up from the user-info reply: at 2.1 seconds the card rests at the top of the
    // chat's view, at 2.5 it has moved to the window, and at 6.0 it is gone. Moving any of these
    // delays in the screen needs these steps moved too.
    clock().advance(2.1);
    EXPECT_EQ(first->goddessInfoView()->frame().origin.y, 0) << "springing down over the chat";
    EXPECT_EQ(first->goddessInfoView()->superview(), first->view());
    clock().advance(0.4);
    EXPECT_EQ(first->goddessInfoView()->superview(), window()) << "it stays on the window";
    EXPECT_EQ(first->goddessInfoView()->nickname()->text(), "苏小暖");
    clock().advance(3.5);
    EXPECT_EQ(first->goddessInfoView()->superview(), nullptr) << "gone after its stay";

    navigator->popToRootViewControllerAnimated(false);
    const auto again = openChat();
    EXPECT_FALSE(again->goddessInfoView()) << "once per other user on the device";
}

TEST_F(SmsListVCOpeningTest, AGoddessGetsTheRedDotUntilSheTapsTheToolsButton) {
    signInGoddess();
    const auto chat = openChat();
    EXPECT_FALSE(chat->goddessInfoView());
    // For a goddess the dot is on from the start, while the man in the case above begins without
    // one. Her tap on the button clears it.
    EXPECT_TRUE(redDotShows(*chat));
    chat->onProfileButtonClicked();
    EXPECT_FALSE(redDotShows(*chat));
    EXPECT_EQ(navigator->topViewController(), chat) << "a goddess's button opens no profile";
    auto& center = sys::NotificationCenter::defaultCenter();
    // The same notification is posted twice with different uids. The chat must compare the uid
    // with its own partner: "3" leaves the dot off, and the partner's id turns it on.
    center.post(NOTI_TOOS_RECEIVE_SUCCESS, nullptr,
                sys::Value::dictionary({{"tool", "1"}, {"uid", "3"}}));
    EXPECT_FALSE(redDotShows(*chat)) << "another man's answer";
    center.post(NOTI_TOOS_RECEIVE_SUCCESS, nullptr,
                sys::Value::dictionary({{"tool", "1"}, {"uid", kPartnerID}}));
    EXPECT_TRUE(redDotShows(*chat));
}

TEST_F(SmsListVCOpeningTest, AMansProfileButtonOpensThePageOfTheOthersGender) {
    // Keeps the gender unknown for the first tap. The plain profile is the fallback then, and the
    // same button leads to the goddess's page once the reply has said who she is.
    service.hold("GET", "/api/user/get_userinfo");
    const auto chat = openChat();
    chat->onProfileButtonClicked();
    EXPECT_TRUE(std::dynamic_pointer_cast<NormalUserProfileVC>(navigator->topViewController()))
        << "before the reply the gender is unknown";
    navigator->popViewControllerAnimated(false);
    service.release("GET", "/api/user/get_userinfo");
    ASSERT_TRUE(loop().runUntil([&] { return chat->isEnableSendAward(); }));
    chat->onProfileButtonClicked();
    const auto profile =
        std::dynamic_pointer_cast<GoddessProfileVC>(navigator->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->uid(), "2");
    EXPECT_EQ(chat->title(), "苏小暖") << "the title stays as opened";
}

TEST_F(SmsListVCOpeningTest, BackAlwaysAnnouncesUnreadChangesAppearingOnlyWhenSomethingWasUnread) {
    storeTexts(2);
    // A reference to the live counter, so later reads see new posts. The two plain ints below are
    // copies taken at a moment, which is what makes the before and after comparison work.
    const int& changes = count(NOTI_UNREADMESSAGECHANGE);
    const auto chat = openChat();
    EXPECT_GE(changes, 1) << "two were unread";
    EXPECT_EQ(chat->conversation()->unreadMessagesCount(), 0);

    navigator->pushViewController(std::make_shared<sys::ViewController>(), false);
    const int beforeReturn = changes;
    navigator->popViewControllerAnimated(false);
    loop().runUntilIdle();
    EXPECT_EQ(changes, beforeReturn) << "nothing was unread";

    const int afterOpening = changes;
    // Leaving by the back button posts exactly once although nothing is unread any more, unlike
    // the return from the covering screen above, which posted nothing.
    chat->back();
    EXPECT_EQ(changes, afterOpening + 1);
    EXPECT_EQ(navigator->topViewController(), navigator->viewControllers().front());
}

TEST_F(SmsListVCOpeningTest, TheListFollowsTheInputBarsHeight) {
    const auto chat = openChat();
    const double viewHeight = chat->view()->bounds().size.height;
    // The argument is the height of the input bar. The list keeps its top at 0 and gives up height
    // instead, so 100 points of bar leave the view's height minus 100.
    chat->didChangeFrameToHeight(100);
    clock().advance(0.3);
    EXPECT_EQ(chat->tableView()->frame().size.height, viewHeight - 100);
    EXPECT_EQ(chat->tableView()->frame().origin.y, 0);
}

TEST_F(SmsListVCOpeningTest, TheBannerCountsAGoddessesOtherChatsAndItsTapSwapsTheChat) {
    signInGoddess();
    // A second phone for the man 1003, while the shared client becomes the goddess 2001. The open
    // chat is with someone else, so his message must go to the banner and not into the rows.
    auto man = std::make_unique<sys::IMClient>(std::make_unique<sys::IMHubTransport>());
    loginIM(sys::IMClient::shared(), LianxuPushManger::chatIDForUserID("2001"));
    loginIM(*man, LianxuPushManger::chatIDForUserID("1003"));
    const auto chat = openChat();
    ChatSendHelper::sendTextMessageWithString(
        "在吗", LianxuPushManger::chatIDForUserID("2001"), false, false,
        sys::Value::dictionary(
            {{"sender", sys::Value::dictionary({{"uid", "1003"}, {"nickname", "陈川"}})}}),
        *man);
    auto& banner = QYStatusBarNotification::shareInstance();
    ASSERT_TRUE(loop().runUntil([&] { return banner.count() == 1; }));
    EXPECT_TRUE(texts(*chat).empty());
    EXPECT_TRUE(banner.isShown());
    EXPECT_EQ(banner.userInfo()->nickName(), "陈川");

    // Remembered because the tap replaces the chat: a plain push would leave the depth one higher
    // and keep the old chat underneath.
    const std::size_t depth = navigator->viewControllers().size();
    banner.onClickStatusView();
    loop().runUntilIdle();
    const auto swapped = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
    ASSERT_TRUE(swapped);
    EXPECT_NE(swapped, chat);
    EXPECT_EQ(swapped->title(), "陈川");
    EXPECT_EQ(swapped->conversation()->chatter(), LianxuPushManger::chatIDForUserID("1003"));
    EXPECT_EQ(navigator->viewControllers().size(), depth) << "the old chat left the stack";
    settle(*swapped);
    EXPECT_EQ(banner.count(), 0) << "the new chat clears the banner";
}

}  // namespace

namespace {

TEST_F(SmsListVCTest, AnAppendScrollsToTheNewestRowHalfASecondLater) {
    storeTexts(3);
    const auto chat = openChat();
    const auto& table = *chat->tableView();
    chat->scrollViewToBottom(false);
    EXPECT_TRUE(table.tableHeaderView()) << "short content keeps the spacer";
    // Three rows do not fill the table, so scrolling to the bottom is a no-op: the offset stays 0
    // and the spacer above the rows stays in place.
    EXPECT_EQ(table.contentOffset().y, 0);

    for (int i = 0; i < 8; ++i) goddessSends("又一条");
    loop().runUntil([&] { return texts(*chat).size() == 11; });
    settle(*chat);
    const double bottom = table.contentSize().height - table.frame().size.height;
    ASSERT_GT(bottom, 0);
    // All eight new rows are in, but the list has not reached the end yet. The scroll is put off
    // by a fixed delay, and the extra 0.3 seconds below leave room for its animation.
    EXPECT_LT(table.contentOffset().y, bottom);
    clock().advance(SmsListVC::kScrollDelaySeconds + 0.3);
    EXPECT_FALSE(table.tableHeaderView()) << "the spacer goes once the rows fill the table";
    // Computed anew instead of using the value from before, because removing the spacer makes the
    // content shorter and moves the bottom.
    EXPECT_EQ(table.contentOffset().y, table.contentSize().height - table.frame().size.height);
}

}  // namespace

namespace {

TEST_F(SmsListVCTest, TheEarPieceTakesOverWhileTheUserHoldsThePhoneClose) {
    const auto chat = openChat();
    auto& session = sys::AudioSession::sharedInstance();
    auto& audio = sys::AudioDeviceService::shared();
    // The sensor is switched on by hand, as playing a clip would normally do it. When the phone
    // moves away again with nothing playing, the chat returns to the speaker's category and turns
    // the sensor off itself.
    audio.enableProximitySensor();
    chat->proximitySensorChanged(true);
    EXPECT_EQ(session.category(), sys::AudioSessionCategory::PlayAndRecord);
    EXPECT_TRUE(session.isActive());
    chat->proximitySensorChanged(false);
    EXPECT_EQ(session.category(), sys::AudioSessionCategory::Playback);
    EXPECT_FALSE(audio.isProximitySensorEnabled()) << "nothing plays: the sensor goes off";
}

TEST_F(SmsListVCTest, APictureRowOpensThePictureFullScreen) {
    const auto chat = openChat();
    chat->onClickPhoto();
    loop().runUntilIdle();
    chat->imagePicker()->pickImageForTesting(
        sys::Image::blank({80, 60}, 1, sys::Color::rgb255(30, 120, 200)));
    loop().runUntil([&] { return texts(*chat).size() == 1; });
    settle(*chat);
    // The table must lay out its rows first, since the cell is fetched from those on screen and
    // its picture view is then tapped directly.
    chat->tableView()->layoutIfNeeded();
    const auto cell = std::dynamic_pointer_cast<SmsImageRightCell>(
        chat->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->pictureView()->image());
    cell->onClickImage();
    const auto viewer = window()->findFirst<QYScaleImageView>();
    ASSERT_TRUE(viewer);
    // The viewer opens before its picture is loaded, so the image is waited for. Its size of 80 by
    // 60 is that of the picture picked, which tells the full file from a smaller preview.
    loop().runUntil([&] { return viewer->image() != nullptr; });
    EXPECT_EQ(viewer->image()->size(), (sys::Size{80, 60})) << "the picture file on this phone";
}

TEST_F(SmsListVCTest, AvatarTapsOpenTheOtherOrTheOwnProfile) {
    struct Case {
        std::int64_t gender;
        bool otherIsGoddessPage;
        bool ownIsGoddessPage;
    };
    // The page is chosen from the signed-in user's own gender. With 1 the other person gets the
    // goddess's page and the user the plain one; 0 turns both round; an unknown -1 is handled like
    // 1.
    for (const Case& c : {Case{1, true, false}, Case{0, false, true}, Case{-1, true, false}}) {
        auto user = UserCenter::sharedInstance().currentUserInfo();
        user->setGender(c.gender);
        SmsListCell::showProfileVCWithUid("2");
        const auto other = std::dynamic_pointer_cast<UserProfileVC>(navigator->topViewController());
        ASSERT_TRUE(other);
        EXPECT_EQ(other->uid(), "2");
        EXPECT_EQ(std::dynamic_pointer_cast<GoddessProfileVC>(other) != nullptr,
                  c.otherIsGoddessPage);
        SmsListCell::showCurProfileVC();
        const auto own = std::dynamic_pointer_cast<UserProfileVC>(navigator->topViewController());
        ASSERT_TRUE(own);
        EXPECT_EQ(own->uid(), kManID);
        EXPECT_EQ(std::dynamic_pointer_cast<GoddessProfileVC>(own) != nullptr, c.ownIsGoddessPage);
        navigator->popToRootViewControllerAnimated(false);
    }
}

TEST_F(SmsListVCTest, TheScreensAvatarTapReadsTheExtensionsTopLevelUid) {
    const auto chat = openChat();
    goddessSends("你好");
    loop().runUntil([&] { return texts(*chat).size() == 1; });
    // The chat writes the uid inside the sender entry, while this tap reads it from the top of the
    // extension. The page therefore opens with an empty uid, and this case pins that behaviour.
    chat->onClickSmsAvatar(row(*chat, 0));
    const auto profile =
        std::dynamic_pointer_cast<GoddessProfileVC>(navigator->topViewController());
    ASSERT_TRUE(profile) << "a man opens a goddess's page";
    EXPECT_EQ(profile->uid(), "") << "the chat's extension has no top-level uid";
}

}  // namespace

namespace {

TEST_F(SmsListVCTest, FingersDriveTheInputBarAndTheRecordButton) {
    const auto chat = openChat();
    auto& touch = sys::EventDispatch::sharedInstance();
    const auto& bar = *chat->chatToolBar();
    // Touches go through the event dispatcher here, not straight to the controls, so gesture
    // recognizers take part. The bar's mode is followed from the emoticon panel to typing, to idle
    // and then to voice, each after 0.3 seconds for the change.
    touch.tap(bar.faceButton());
    clock().advance(0.3);
    EXPECT_EQ(bar.mode(), DXMessageToolBar::Mode::EmojiPanel)
        << "the view's own tap leaves buttons alone";
    touch.tap(bar.inputTextView());
    clock().advance(0.3);
    EXPECT_EQ(bar.mode(), DXMessageToolBar::Mode::Typing);
    touch.tap(chat->tableView());
    clock().advance(0.3);
    EXPECT_EQ(bar.mode(), DXMessageToolBar::Mode::TextIdle)
        << "a tap on the list closes the keyboard";

    touch.tap(bar.styleChangeButton());
    clock().advance(0.3);
    ASSERT_EQ(bar.mode(), DXMessageToolBar::Mode::Voice);
    const auto button = bar.recordButton();
    const sys::Point inside = button->convertPoint(
        {button->bounds().size.width / 2, button->bounds().size.height / 2}, nullptr);
    sys::AudioDevice::shared().injectInput(tone(3));
    // The press switches off touches for the navigation view that contains the button. The lift
    // must still reach the button, or the recording could never end. Held for 1.5 seconds, the
    // clip is announced as 1.
    touch.touchDown(chat->view()->window(), inside);
    loop().runUntilIdle();
    ASSERT_TRUE(chat->isRecording());
    EXPECT_FALSE(navigator->view()->isUserInteractionEnabled());
    clock().advance(1.5);
    touch.touchUp(inside);
    ASSERT_TRUE(loop().runUntil([&] { return inbox->messages.size() == 1; }))
        << "the press that started the recording ends it";
    EXPECT_EQ(inbox->messages[0]->firstBody()->duration, 1);
    EXPECT_TRUE(navigator->view()->isUserInteractionEnabled());
}

}  // namespace

namespace {

TEST_F(SmsListVCTest, TheDemandStripShowsTheMansDataAndTheGoddessAsksForIt) {
    service.reply("GET", "/api/tools/lack_info", R"({"errCode":200,"errMsg":"","data":{}})");
    struct Case {
        bool goddessSignedIn;
        std::string stripUid;
    };
    // The strip shows the man's data whichever side looks at it: he sees his own id, and the
    // goddess sees her partner's, here "2".
    for (const Case& c : {Case{false, kManID}, Case{true, "2"}}) {
        if (c.goddessSignedIn) signInGoddess();
        const auto chat = sys::ViewController::make<SmsListVC>("2", "苏小暖", "");
        navigator->pushViewController(chat, false);
        const auto strip = chat->mensRequireView();
        ASSERT_TRUE(strip);
        EXPECT_EQ(strip->uid(), c.stripUid);
        EXPECT_EQ(strip->superview(), chat->view());
        clock().advance(QYAnimationView::kDefaultDuration);
        EXPECT_EQ(strip->frame(), (sys::Rect{0, 0, 320, 30})) << "slid down into view";
        // Called a second time on purpose. The strip must be reused, because a new one would be
        // stacked over the first and restart its slide.
        chat->initializeMensRequireView();
        EXPECT_EQ(chat->mensRequireView(), strip) << "made once";
        settle(*chat);
    }

    std::vector<sys::Value> asked;
    sys::NotificationCenter::defaultCenter().addObserver(
        this, NOTI_TOOLS_SENDTOOLS,
        [&](const sys::Notification& note) { asked.push_back(note.userInfo); });
    // The chat of the last round is still on top, so the request for a tool is made by the
    // signed-in goddess.
    const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
    chat->mensRequireViewSelectedItem("1");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["tool"].asString(), "1");
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(SmsListVCTest, ScrollingTowardsNewerMessagesShowsTheStripBackHides) {
    storeTexts(30);
    const auto chat = openChat();
    auto& table = *chat->tableView();
    const auto& strip = *chat->mensRequireView();
    const double bottom = table.contentSize().height - table.frame().size.height;
    // The offsets go to a half, a quarter, 0 and then a third of the way down. Each is judged
    // against the last remembered offset: growing shows the strip, shrinking hides it.
    table.setContentOffset({0, bottom / 2}, false);
    EXPECT_TRUE(strip.show());
    table.setContentOffset({0, bottom / 4}, false);
    EXPECT_FALSE(strip.show()) << "back towards older messages";
    EXPECT_EQ(chat->oldPointY(), bottom / 4);
    // At the very top nothing is remembered, so the reference stays at a quarter. That keeps the
    // bounce at the ends of the list from switching the strip; the next move to a third is larger
    // than a quarter and shows it again.
    table.setContentOffset({0, 0}, false);
    EXPECT_EQ(chat->oldPointY(), bottom / 4) << "the ends change nothing";
    EXPECT_FALSE(strip.show());
    table.setContentOffset({0, bottom / 3}, false);
    EXPECT_TRUE(strip.show());
}

TEST_F(SmsListVCTest, TheGoodsMessageCarriesTheGoodsInItsExtension) {
    const auto chat = openChat();
    // The goods go out as an ordinary text with two extra entries beside sender and target. Its
    // finish code is "4", one of those that raise no announcement at the receiver.
    chat->sendGoodsFavMessage(
        sys::Dictionary{{"message", "我喜欢这2件,帮我选一下吧"}, {"goods", "11,12"}});
    ASSERT_TRUE(loop().runUntil([&] { return inbox->messages.size() == 1; }));
    EXPECT_EQ(inbox->messages[0]->firstBody()->text, "我喜欢这2件,帮我选一下吧");
    const sys::Value ext = inbox->messages[0]->ext();
    EXPECT_EQ(ext["finish"].asString(), "4");
    EXPECT_EQ(ext["goods"].asString(), "11,12");
    EXPECT_EQ(ext["sender"]["uid"].asString(), kManID);
    settle(*chat);
    EXPECT_EQ(texts(*chat).size(), 1u);

    // Without "message" and "goods": an empty text, and "goods" travels as "".
    chat->sendGoodsFavMessage(sys::Dictionary{{"goods", 12}});
    // The goods value here is the number 12 and not a text, so it travels as an empty text, just
    // as it does in the next message, where the entry is missing altogether.
    ASSERT_TRUE(loop().runUntil([&] { return inbox->messages.size() == 2; }));
    EXPECT_EQ(inbox->messages[1]->firstBody()->text, "");
    EXPECT_EQ(inbox->messages[1]->ext()["goods"], sys::Value(""));
    chat->sendGoodsFavMessage({});
    ASSERT_TRUE(loop().runUntil([&] { return inbox->messages.size() == 3; }));
    EXPECT_EQ(inbox->messages[2]->ext()["goods"], sys::Value(""));
}

}  // namespace

namespace {

TEST_F(SmsListVCTest, AMessageAlreadyShownIsNotAppendedAgain) {
    const auto chat = openChat();
    const auto message = chat->sendMessage("只一次");
    // Both ways of appending, single and batch, are tried before the loop has settled, so the
    // send's own append may still be under way. One row has to remain whichever comes first.
    chat->addChatToMessage(message);
    chat->addChatToMessages({message});
    settle(*chat);
    EXPECT_EQ(texts(*chat), std::vector<std::string>{"只一次"})
        << "a page built while it was sent may already hold it";
    EXPECT_EQ(chat->tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(SmsListVCTest, AMessageOnItsWayShowsSoAndOneThatFailedGoesAgainFromItsMark) {
    auto& hub = sys::IMHub::shared();
    const std::string me = LianxuPushManger::chatIDForUserID(kManID);
    const auto chat = openChat();
    // What the row of `index` shows beside the text: "发送中", the resend mark, or nothing.
    auto marks = [&](std::int64_t index) {
        chat->tableView()->layoutIfNeeded();
        const auto cell = std::dynamic_pointer_cast<SmsListRightCell>(
            chat->tableView()->cellForRowAtIndexPath({0, index}));
        if (!cell) return std::string("no row");
        cell->layoutIfNeeded();
        EXPECT_LT(cell->deliveringLabel()->frame().maxX(), cell->avatar()->frame().minX());
        if (!cell->deliveringLabel()->isHidden())
            return std::string(cell->deliveringLabel()->text());
        if (!cell->resendButton()->isHidden()) return std::string("resend");
        return std::string();
    };

    // The connection breaks; what he writes meanwhile waits and goes once it is back.
    hub.dropConnection(me);
    chat->sendMessage("断线时写的");
    settle(*chat);
    EXPECT_EQ(marks(0), SmsListRightCell::kDeliveringText);
    EXPECT_TRUE(inbox->messages.empty());
    clock().advance(sys::IMHubTransport::kReconnectDelay);
    settle(*chat);
    ASSERT_EQ(inbox->messages.size(), 1u);
    EXPECT_EQ(inbox->messages[0]->firstBody()->text, "断线时写的");
    EXPECT_EQ(marks(0), "");

    // Reconnecting fails: the message fails and shows the mark; after the next login a tap on
    // the mark sends it.
    hub.setRefusesLogins(true);
    hub.dropConnection(me);
    chat->sendMessage("没发出去的");
    settle(*chat);
    EXPECT_EQ(marks(1), SmsListRightCell::kDeliveringText);
    clock().advance(sys::IMHubTransport::kReconnectDelay);
    settle(*chat);
    EXPECT_EQ(marks(1), "resend");
    hub.setRefusesLogins(false);
    // The way must be open again before the mark is tapped, or the resend would fail too. The mark
    // sends the same message: the list still has two rows at the end, not three.
    loginIM(sys::IMClient::shared(), me);
    const auto cell = std::dynamic_pointer_cast<SmsListRightCell>(
        chat->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    cell->resendButton()->sendActions(sys::ControlEvent::TouchUpInside);
    settle(*chat);
    ASSERT_EQ(inbox->messages.size(), 2u);
    EXPECT_EQ(inbox->messages[1]->firstBody()->text, "没发出去的");
    EXPECT_EQ(marks(1), "");
    EXPECT_EQ(texts(*chat), (std::vector<std::string>{"断线时写的", "没发出去的"}));
}

TEST_F(SmsListVCTest, HisMessagesStayOnHisSideWhileTheIMLoginFails) {
    {
        const auto chat = openChat();
        chat->sendMessage("我的话");
        settle(*chat);
        navigator->popToRootViewControllerAnimated(false);
    }
    goddessSends("她的话");
    loop().runUntilIdle();

    // The app starts again with the IM server refusing him: the login fails, the store opens.
    auto& im = sys::IMClient::shared();
    // Stands for a restart: the client is logged off and logs in again with the server refusing.
    // The error is kept so that the case is known to run without a login, not with one that
    // quietly worked.
    im.logoff(false);
    sys::IMHub::shared().setRefusesLogins(true);
    std::optional<sys::Error> failure;
    im.asyncLogin(
        LianxuPushManger::chatIDForUserID(kManID), "pw",
        sys::unbound([&](const sys::Value&, std::optional<sys::Error> error) { failure = error; }));
    loop().runUntilIdle();
    ASSERT_TRUE(failure);
    ASSERT_FALSE(im.isLoggedIn());

    const auto chat = openChat();
    // Rows come from the store on the phone, which opens although the login failed. Which side a
    // message is on must then be decided without a logged-in user, or his own words would move to
    // the left.
    ASSERT_EQ(texts(*chat), (std::vector<std::string>{"我的话", "她的话"}));
    EXPECT_EQ(SmsListVC::cellClassNameWithMessage(*row(*chat, 0)), "SmsTextRightCell");
    EXPECT_EQ(SmsListVC::cellClassNameWithMessage(*row(*chat, 1)), "SmsTextLeftCell");
}

}  // namespace

namespace {

TEST_F(SmsListVCTest, AGoddessSendsAFastReplyFromThePanel) {
    // The second entry has an empty name. The list must hold both, and the empty text is then
    // tried as a reply separately.
    service.reply("GET", FastReplyView::kListPath,
                  R"({"errCode":200,"errMsg":"","data":{"nextpage":"0","list":[)"
                  R"({"id":"1","name":"你好呀"},{"id":"2","name":""}]}})");
    signInGoddess();
    const auto chat = openChat();
    const auto entry = chat->chatToolBar()->moreView()->findByIdentifier("fastReplyAction");
    ASSERT_TRUE(entry) << "a goddess's more panel offers fast replies";
    entry->findFirst<sys::Button>()->sendActions(sys::ControlEvent::TouchUpInside);
    const auto panel = chat->fastReplyView();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->superview(), window());
    EXPECT_TRUE(panel->show());
    ASSERT_TRUE(loop().runUntil([&] { return panel->dataArray().size() == 2; }));

    // An empty choice leaves the panel open and sends nothing, while a real one hides the panel in
    // the same call, before the message has gone out.
    chat->fastReplyViewSendMessage("");
    EXPECT_TRUE(panel->show()) << "an empty reply sends nothing";
    panel->tableView()->selectRow({0, 0});
    EXPECT_FALSE(panel->show()) << "hidden at once";
    ASSERT_TRUE(loop().runUntil([&] { return inbox->messages.size() == 1; }));
    EXPECT_EQ(inbox->messages[0]->firstBody()->text, "你好呀");
    settle(*chat);
    EXPECT_EQ(texts(*chat), std::vector<std::string>{"你好呀"});

    // Opening again shows the same panel object, so the list fetched before is still in it.
    chat->didClickFastReplyAction();
    EXPECT_EQ(chat->fastReplyView(), panel) << "made once";
    EXPECT_TRUE(panel->show());
}

// The fast-reply manager hands its list back only to a chat that is still there: "关闭" and the
// swipe back show the picker again over the chat. A stack taken back past the chat while the
// manager is open (a route to the home tab, a notification's tap that puts another chat in its
// place) leaves no picker of the chat over the screen that shows then.
TEST_F(SmsListVCTest, TheFastReplyListGoesBackOnlyToAChatStillThere) {
    service.reply("GET", FastReplyView::kListPath,
                  R"({"errCode":200,"errMsg":"","data":{"nextpage":"0","list":[)"
                  R"({"id":"1","name":"你好呀"}]}})");
    signInGoddess();
    using Leave = std::function<void(sys::NavigationController&, FastReplyVC&, SmsListVC&)>;
    // Each case gives a way out of the manager, handed the stack, the manager and the chat, and
    // says whether the chat is still on the stack afterwards. That flag alone decides whether the
    // picker may come back.
    struct Case {
        const char* name;
        Leave leave;
        bool chatStays;
    };
    const Case cases[] = {
        {"关闭",
         [](sys::NavigationController&, FastReplyVC& manager, SmsListVC&) { manager.navback(); },
         true},
        {"the swipe back",
         [](sys::NavigationController&, FastReplyVC& manager, SmsListVC&) {
             sys::EventDispatch::sharedInstance().swipe(manager.view(), sys::SwipeDirectionRight);
         },
         true},
        {"a route back to the root",
         [](sys::NavigationController& stack, FastReplyVC&, SmsListVC&) {
             stack.popToRootViewControllerAnimated(false);
         },
         false},
        {"the chat taken from under the manager, then 关闭",
         [](sys::NavigationController& stack, FastReplyVC& manager, SmsListVC& chat) {
             auto screens = stack.viewControllers();
             // Removes the chat by address from a copy of the stack and sets the rest back, so the
             // manager stays on top with nothing of the chat beneath. Its close button then has no
             // chat to return the list to.
             std::erase_if(screens, [&](const auto& screen) { return screen.get() == &chat; });
             stack.setViewControllers(std::move(screens), false);
             manager.navback();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chat = openChat();
        chat->didClickFastReplyAction();
        const auto picker = chat->fastReplyView();
        ASSERT_TRUE(picker);
        // The list is waited for before the manager opens, so a late reply cannot change the
        // picker while the stack is being taken apart.
        ASSERT_TRUE(loop().runUntil([&] { return picker->dataArray().size() == 1; }));
        picker->addNewReply();
        loop().runUntilIdle();
        const auto manager = std::dynamic_pointer_cast<FastReplyVC>(navigator->topViewController());
        ASSERT_TRUE(manager);
        // The picker sits on the window and not in the chat's view, so it would cover the manager
        // if it were not hidden for that time.
        ASSERT_TRUE(picker->isHidden());

        c.leave(*navigator, *manager, *chat);
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
        if (c.chatStays) {
            EXPECT_EQ(navigator->topViewController(), chat);
            EXPECT_EQ(picker->superview(), window());
            EXPECT_FALSE(picker->isHidden());
        } else {
            // Searches the window for a picker of whatever origin, since one made anew would be as
            // wrong as the old one. The two checks after it then look at the old picker itself,
            // both detached and hidden.
            const auto shown = window()->findFirst<FastReplyView>();
            EXPECT_TRUE(!shown || shown->isHidden()) << "a dead chat's picker over another screen";
            EXPECT_EQ(picker->superview(), nullptr) << "the chat took its picker away";
            EXPECT_TRUE(picker->isHidden()) << "the list did not go back to it";
        }
        navigator->popToRootViewControllerAnimated(false);
        loop().runUntilIdle();
        // Each case starts on a window without a picker, whatever the last one left.
        picker->removeFromSuperview();
    }
}

}  // namespace
