/*
 * Runs the manager against a scripted service, a clock the tests move themselves and a second IM
 * client that plays the goddess, and checks what the service was asked, what reached her and what
 * the button and sheets show. SetUp() scripts a working summon; a test changes its course through
 * `answered`, by replacing a reply or by holding one back. Delays can be checked to a hundredth of
 * a second. The later tests end the session or the summon while something is still under way and
 * look for leftovers.
 */
#include "summon/CallManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "account/SessionCases.h"
#include "chat/LianxuPushManger.h"
#include "chat/SmsListVC.h"
#include "goods/catalogue/GoodsCategory_second.h"
#include "homes/GoddessProfileVC.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/im/IMHubTransport.h"
#include "platform/media/AudioDevice.h"
#include "platform/net/ImageDownloader.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ProgressHUD.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "summon/GoddessSelectedModel.h"
#include "summon/SummonTest.h"
#include "summon/voice/QYRecordAudio.h"

namespace {

using testing::FakeReply;
using testing::RecordedRequest;

// The answers of the poll: the first `count` of goddesses 2001, 2002 ... (tcbid 71, 72 ...),
// with the avatar URL `avatars` followed by the goddess's id, or none.
std::string answersJson(int count, const std::string& avatars = {}) {
    // A count of 2 gives 2001 with tcbid 71 and 2002 with tcbid 72, nicknamed 女神1 and 女神2; 0 gives
    // an empty data array, a valid reply in which nobody has answered yet. SetUp() signs 2001 in
    // as the goddess's phone, so the first answer is the one whose messages can be read.
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (i > 0) list += ",";
        const std::string uid = std::to_string(2001 + i);
        list += R"({"uid":")" + uid + R"(","nickname":"女神)" + std::to_string(i + 1) +
                R"(","avatar":")" + (avatars.empty() ? "" : avatars + uid) +
                R"(","sex":"0","tcbid":")" + std::to_string(71 + i) + R"("})";
    }
    return R"({"errCode":200,"data":[)" + list + "]}";
}

std::set<std::string> namesOf(const std::vector<testing::RecordedPart>& parts) {
    std::set<std::string> names;
    for (const auto& part : parts) names.insert(part.name);
    return names;
}

std::string valueOf(const std::vector<testing::RecordedPart>& parts, const std::string& name) {
    // The marker for an absent part keeps it apart from one sent with empty bytes.
    for (const auto& part : parts) {
        if (part.name == name) return part.bytes;
    }
    return "<none>";
}

class CallManagerTest : public SummonTest {
protected:
    void SetUp() override {
        SummonTest::SetUp();
        service.reply("GET", "/api/tools/lack_sortlist",
                      R"({"errCode":200,"data":{"list":[],"hotlist":[],"call_nums":"3",)"
                      R"("call_nums_msg":"今天还可以召唤3次","call_msg":""}})");
        service.reply("POST", "/api/tools/call_info", R"({"errCode":200,"data":{}})");
        // Builds the reply anew for each poll, so assigning `answered` in mid-test changes what
        // the next poll finds.
        service.reply("GET", "/api/tools/call_ns", [this](const RecordedRequest&) {
            return FakeReply{answersJson(answered, avatars)};
        });
        service.reply("GET", "/api/tools/call_confirm", R"({"errCode":200,"data":{}})");

        manager = sys::Object::make<CallManager>();
        button = manager->callView();
        window()->addSubview(button);

        // Man and goddess sign in on separate IM clients, so a message from his chat has to travel
        // to hers before `inbox` shows it.
        loginIM(sys::IMClient::shared(), LianxuPushManger::chatIDForUserID(kManID));
        goddessPhone = std::make_unique<sys::IMClient>(std::make_unique<sys::IMHubTransport>());
        goddessPhone->addDelegate(inbox);
        loginIM(*goddessPhone, LianxuPushManger::chatIDForUserID("2001"));
    }

    // Whole seconds on the clock, each with its requests answered.
    void pass(int seconds) {
        // One second at a time, so a poll's reply is handled before the next tick looks at the
        // answers; chooseFirstGoddess() depends on this, with the poll at 5 s and the reveal at 6
        // s.
        for (int i = 0; i < seconds; ++i) {
            clock().advance(1);
            settle();
        }
    }

    void tapButton() {
        button->touchesEnded({});
        settle();
    }
    std::shared_ptr<sys::Control> panelControl(std::int64_t tag) {
        return std::dynamic_pointer_cast<sys::Control>(manager->mensDemainView()->viewWithTag(tag));
    }
    // The man picks a clothing label in the panel and confirms it; what it sends may be held.
    void confirmLabel(const std::string& label) {
        // Doesn't settle after the confirm, which lets a test hold the upload's reply and change
        // the session first.
        tapButton();
        auto item = std::make_shared<GoodsCategory_second>();
        item->setTid("101");
        item->setName(label);
        manager->mensDemainView()->goodsAllCategoryViewSelectedItem(item);
        panelControl(MensDemandView::kLabelConfirmTag)
            ->sendActions(sys::ControlEvent::TouchUpInside);
    }
    // The same, and the summon's request answered.
    void summonWithLabel(const std::string& label) {
        confirmLabel(label);
        settle();
    }
    // Reveals the first goddess, opens the sheet, ticks her and confirms.
    void chooseFirstGoddess() {
        answered = 1;
        pass(6);  // the poll at 5 s finds her, the reveal at 6 s shows her
        ASSERT_EQ(manager->displayArray().size(), 1u);
        tapButton();
        const auto sheet = manager->goddessSelectView();
        sheet->collectionView()->goddessSelectedCellSelectModel(manager->displayArray()[0]);
        // The clock isn't moved after this, so the delays that follow the choice count from zero
        // in the calling test.
        sheet->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
        loop().runUntilIdle();
    }
    std::vector<std::string> received() {
        loop().runUntilIdle();
        std::vector<std::string> texts;
        // Flattens each message to one string: a voice message of 2 s becomes "voice 2", a text
        // stays as it is, and one without a body gives an empty string. The list grows over the
        // whole test, so expectations name everything received so far.
        for (const auto& message : inbox->messages) {
            const auto body = message->firstBody();
            texts.push_back(body && body->type == sys::IMBodyType::Voice
                                ? "voice " + std::to_string(body->duration)
                            : body ? body->text
                                   : "");
        }
        return texts;
    }
    std::size_t chatsOnStack() const {
        std::size_t chats = 0;
        for (const auto& screen : navigator->viewControllers()) {
            if (std::dynamic_pointer_cast<SmsListVC>(screen)) ++chats;
        }
        return chats;
    }
    bool hudShows() const {
        const auto hud = sys::ProgressHUD::HUDForView(window());
        return hud && hud->isShowing();
    }
    std::size_t requests(const char* method, const char* path) const {
        return service.requests(method, path).size();
    }

    // Starts at 0, so the first poll, sent as soon as the upload is answered, finds nobody unless
    // a test sets it earlier.
    std::atomic<int> answered{0};
    std::string avatars;  // set before the first poll
    std::shared_ptr<CallManager> manager;
    std::shared_ptr<CallView> button;
    std::unique_ptr<sys::IMClient> goddessPhone;
    std::shared_ptr<SummonTestInbox> inbox = std::make_shared<SummonTestInbox>();
};

TEST_F(CallManagerTest, ALabelSummonIsUploadedThenGoddessesAreRevealedOneByOneUpToSix) {
    EXPECT_EQ(button->frame(), (sys::Rect{0, 0, 48, 48}));
    EXPECT_TRUE(button->isRuning());
    summonWithLabel("T恤");

    const auto uploads = service.requests("POST", "/api/tools/call_info");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(namesOf(uploads[0].parts), (std::set<std::string>{"token", "word"}))
        << "the upload goes out as built: no signature, no public parameters, no file";
    EXPECT_EQ(valueOf(uploads[0].parts, "token"), kToken);
    EXPECT_EQ(valueOf(uploads[0].parts, "word"), "T恤");
    EXPECT_EQ(manager->type(), CallManager::Calling);
    EXPECT_EQ(manager->selectedWords(), "T恤");
    EXPECT_FALSE(hudShows());
    EXPECT_FALSE(manager->mensDemainView()->isShown());
    ASSERT_EQ(requests("GET", "/api/tools/call_ns"), 1u) << "the first poll goes at once";
    EXPECT_EQ(service.requests("GET", "/api/tools/call_ns")[0].queryValue("token"), kToken);

    // Three answer by the poll at 5 s and are revealed 2 s apart; five more by the poll at 15 s,
    // of whom three are revealed: six in all.
    answered = 3;
    // One entry per second. Reveals fall on even seconds: the poll at 5 s brings three, shown at
    // 6, 8 and 10 s. The ticks at 12 and 14 s find nothing new. `answered` rises once second 12
    // has passed, so the poll at 15 s is the first to see eight, and 16, 18 and 20 s show the
    // rest.
    std::vector<std::string> badges;
    for (int second = 1; second <= 24; ++second) {
        pass(1);
        if (second == 12) answered = 8;
        badges.push_back(button->goddessNumber()->isHidden() ? "-"
                                                             : button->goddessNumber()->text());
    }
    EXPECT_EQ(badges, (std::vector<std::string>{"-", "-", "-", "-", "-", "1", "1", "2",
                                                "2", "3", "3", "3", "3", "3", "3", "4",
                                                "4", "5", "5", "6", "6", "6", "6", "6"}));
    std::vector<std::string> revealed;
    for (const auto& goddess : manager->displayArray()) revealed.push_back(goddess->userID());
    EXPECT_EQ(revealed, (std::vector<std::string>{"2001", "2002", "2003", "2004", "2005", "2006"}));
    // Needs the tick at 22 s, the first to find six already shown, so the loop has to run past the
    // last reveal at 20 s.
    EXPECT_EQ(manager->numberTimer(), nullptr) << "the reveal stops after the sixth";
    EXPECT_EQ(manager->requestTimer(), nullptr);
    // The eight arrive with the poll at 15 s; the tick at 20 s sees them, stops the timer and
    // still sends the fifth and last request.
    EXPECT_EQ(requests("GET", "/api/tools/call_ns"), 5u)
        << "polls at 0, 5, 10, 15 and 20 s; the one that found eight stopped the poll";
    pass(10);
    EXPECT_EQ(requests("GET", "/api/tools/call_ns"), 5u);

    // The sheet opened late shows the six revealed so far.
    tapButton();
    EXPECT_EQ(manager->goddessSelectView()->dataArray().size(), 6u);
    EXPECT_EQ(manager->goddessSelectView()->goddessNumber()->text(), "6");
}

// Her profile hides the sheet; back from it, the sheet waits for the summon button, which shows
// it as he left it: her tick and the countdown kept.
TEST_F(CallManagerTest, BackFromAGoddessProfileTheSummonButtonShowsTheSheetAsItWas) {
    summonWithLabel("T恤");
    answered = 1;
    pass(6);
    ASSERT_EQ(manager->displayArray().size(), 1u);
    tapButton();
    const auto sheet = manager->goddessSelectView();
    ASSERT_TRUE(sheet && sheet->isShown());
    const auto her = manager->displayArray()[0];
    sheet->collectionView()->goddessSelectedCellSelectModel(her);
    const auto grid = sheet->collectionView()->collectionView();
    sheet->collectionView()->didSelectItemAtIndexPath(*grid, sys::IndexPath::forItem(0, 0));
    ASSERT_TRUE(std::dynamic_pointer_cast<GoddessProfileVC>(navigator->topViewController()));
    EXPECT_FALSE(sheet->isShown());

    navigator->popViewControllerAnimated(false);
    pass(2);
    EXPECT_FALSE(sheet->isShown()) << "the sheet waits for the button";
    // A hidden sheet rests just below the window, where layBelowScreen() first puts it: y equals
    // the window's height.
    EXPECT_EQ(sheet->frame().y(), window()->bounds().height());

    tapButton();
    // The same object, because showGoddessView() builds a sheet only when there is none; a new one
    // would not have her tick.
    EXPECT_EQ(manager->goddessSelectView(), sheet);
    EXPECT_TRUE(sheet->isShown());
    EXPECT_EQ(sheet->selectedModel(), her);
    // Eight seconds have passed since the summon, 6 before the tap and 2 after the profile: 180 -
    // 8 = 172. The sheet kept receiving the time while hidden.
    EXPECT_EQ(sheet->confirmButton()->titleLabel()->text(), "确定（172s）");
}

TEST_F(CallManagerTest, AnUnansweredSummonCountsDownAndClosesItself) {
    summonWithLabel("衬衫");
    tapButton();
    const auto sheet = manager->goddessSelectView();
    ASSERT_TRUE(sheet);
    // A new sheet shows no seconds until the first countdown tick reaches it.
    EXPECT_EQ(sheet->confirmButton()->titleLabel()->text(), "确定");
    pass(1);
    EXPECT_EQ(sheet->confirmButton()->titleLabel()->text(), "确定（179s）");
    // Together 180 ticks: the display is at 0, but the summon is closed only by a tick that finds
    // 0 already there, the 181st.
    pass(179);
    EXPECT_EQ(sheet->confirmButton()->titleLabel()->text(), "确定（0s）");
    EXPECT_EQ(manager->type(), CallManager::Calling);
    EXPECT_FALSE(shows(CallManager::kTimeoutMessage));

    pass(1);
    EXPECT_TRUE(shows(CallManager::kTimeoutMessage));
    EXPECT_EQ(manager->type(), CallManager::Idle);
    // The local pointer keeps the sheet alive, so its leaving the window can be checked after the
    // manager has let go of it.
    EXPECT_EQ(sheet->superview(), nullptr);
    EXPECT_EQ(manager->goddessSelectView(), nullptr);
    EXPECT_EQ(manager->invalidTimer(), nullptr);
    EXPECT_EQ(manager->requestTimer(), nullptr);
    EXPECT_TRUE(button->goddessNumber()->isHidden());
    const std::size_t polls = requests("GET", "/api/tools/call_ns");
    pass(10);
    EXPECT_EQ(requests("GET", "/api/tools/call_ns"), polls);
}

TEST_F(CallManagerTest, TheChoiceOpensTheChatAndSendsTheOpeningMessagesOnTime) {
    summonWithLabel("T恤");
    chooseFirstGoddess();
    EXPECT_EQ(manager->type(), CallManager::Chosen);
    EXPECT_EQ(manager->requestTimer(), nullptr);
    EXPECT_EQ(manager->invalidTimer(), nullptr);
    const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->userInfo()->userID(), "2001");
    EXPECT_EQ(chat->userInfo()->nickName(), "女神1");

    // The pairs of 0.99 and 0.01 s pin a delay from both sides: nothing just before, done exactly
    // at it. This one ends at 1 s, the greeting.
    clock().advance(0.99);
    EXPECT_TRUE(received().empty());
    clock().advance(0.01);
    EXPECT_EQ(received(), (std::vector<std::string>{CallManager::kGreeting}));
    const sys::Value ext = inbox->messages[0]->ext();
    EXPECT_EQ(ext["sender"]["uid"].asString(), kManID);
    EXPECT_EQ(ext["target"]["uid"].asString(), "2001");
    clock().advance(1);
    EXPECT_EQ(received(), (std::vector<std::string>{CallManager::kGreeting, "我想买件：T恤"}));

    EXPECT_EQ(requests("GET", "/api/tools/call_confirm"), 0u);
    // The third second since the choice, when the confirmation goes. It carries 71, the tcbid that
    // answersJson() gives to 2001.
    clock().advance(1);
    settle();
    const auto confirms = service.requests("GET", "/api/tools/call_confirm");
    ASSERT_EQ(confirms.size(), 1u);
    EXPECT_EQ(confirms[0].queryValue("tcbid"), "71");
    EXPECT_EQ(confirms[0].queryValue("token"), kToken);

    // From 3 s to 4.99 s the choice still stands, and at 5 s the reset clears it.
    clock().advance(1.99);
    EXPECT_EQ(manager->type(), CallManager::Chosen);
    clock().advance(0.01);
    EXPECT_EQ(manager->type(), CallManager::Idle);
    EXPECT_EQ(manager->selectGoddess(), nullptr);
    EXPECT_EQ(manager->goddessSelectView(), nullptr);
}

TEST_F(CallManagerTest, ARecordedSummonUploadsAndSendsTheVoiceAsAmr) {
    tapButton();
    const auto panel = manager->mensDemainView();
    const auto record =
        std::dynamic_pointer_cast<sys::Control>(panel->findByText("按住 说出你想买的衣服"));
    ASSERT_TRUE(record);
    // 16000 samples for a take of 2 s make 8000 a second, the sampling rate of AMR-NB.
    sys::AudioDevice::shared().injectInput(std::vector<std::int16_t>(16000, 1200));
    record->sendActions(sys::ControlEvent::TouchDown);
    loop().runUntilIdle();
    // The finger stays down for 2 s of clock time; this gives the "2" on the panel, in the
    // upload's timespan and in the voice message at the end.
    clock().advance(2);
    record->sendActions(sys::ControlEvent::TouchUpInside);
    loop().runUntilIdle();
    EXPECT_EQ(panel->bottom_recordTime()->text(), "2");
    panelControl(MensDemandView::kRecordConfirmTag)->sendActions(sys::ControlEvent::TouchUpInside);
    settle();

    const auto uploads = service.requests("POST", "/api/tools/call_info");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(namesOf(uploads[0].parts), (std::set<std::string>{"token", "timespan", "voice"}));
    EXPECT_EQ(valueOf(uploads[0].parts, "timespan"), "2");
    const testing::RecordedPart& voice = uploads[0].parts.back();
    EXPECT_EQ(voice.name, "voice");
    EXPECT_EQ(voice.fileName, "voice");
    EXPECT_EQ(voice.contentType, "audio/AMR");
    ASSERT_TRUE(voice.bytes.starts_with("#!AMR\n"));
    // 2 s divided into 20 ms frames is 100 frames; with the 6-byte header that makes 6 + 100 * 32
    // = 3206 bytes.
    EXPECT_EQ(voice.bytes.size(), 6u + 100 * 32) << "two seconds of 20-ms frames, 32 bytes each";
    EXPECT_EQ(static_cast<unsigned char>(voice.bytes[6]), 0x3C);
    EXPECT_EQ(manager->type(), CallManager::Calling);
    EXPECT_EQ(manager->timespan(), "2");

    chooseFirstGoddess();
    // Covers both the greeting at 1 s and the voice at 2 s; the voice takes the place of the label
    // message.
    clock().advance(2);
    EXPECT_EQ(received(), (std::vector<std::string>{CallManager::kGreeting, "voice 2"}));
}

TEST_F(CallManagerTest, AnEmptyOrUnreadableRecordingIsNeverSent) {
    // A CAF header whose first chunk runs past the end of the file.
    const sys::Data brokenCaf{'c', 'a', 'f', 'f', 0, 1, 0, 0, 'd', 'e',
                              's', 'c', 0,   0,   0, 0, 0, 0, 0,   99};
    // The two are refused at different points: the empty one before any conversion, the broken one
    // because its conversion gives nothing. They must look the same from outside.
    for (const sys::Data& recording : {sys::Data{}, brokenCaf}) {
        manager->mensSelectedWithRecord(recording, "3");
        loop().runUntilIdle();
        EXPECT_TRUE(shows(MensDemandView::kUnreadableRecordingMessage)) << recording.size();
        EXPECT_EQ(manager->type(), CallManager::Idle);
        clock().advance(2);  // the toast goes
    }
    // Lets a request that had been sent arrive before counting, otherwise a count of 0 would prove
    // little.
    settle();
    EXPECT_EQ(requests("POST", "/api/tools/call_info"), 0u)
        << "no label summon in its place, so no summon of the day is spent";
}

TEST_F(CallManagerTest, AFailedUploadShowsTheServicesTextAndStartsNothing) {
    // Replaces the reply from SetUp(). The refusal comes in the body's errCode, and its errMsg has
    // to reach the man unchanged.
    service.reply("POST", "/api/tools/call_info",
                  R"({"errCode":400,"errMsg":"你今天的召唤次数已经用完"})");
    summonWithLabel("T恤");
    EXPECT_TRUE(shows("你今天的召唤次数已经用完"));
    EXPECT_FALSE(hudShows());
    EXPECT_EQ(manager->type(), CallManager::Idle);
    // Words, state and timers are set only in the success path, so a refused summon leaves the
    // manager as it was and he can ask again.
    EXPECT_EQ(manager->selectedWords(), "");
    EXPECT_EQ(manager->requestTimer(), nullptr);
    EXPECT_EQ(requests("GET", "/api/tools/call_ns"), 0u);
}

TEST_F(CallManagerTest, TappingAgainAfterTheChoiceReopensTheChatWithoutSendingAgain) {
    summonWithLabel("T恤");
    chooseFirstGoddess();
    // The taps fall at 0.5 s, before the greeting, and at 1.5 s, between the greeting and the
    // request message. The last wait ends at 5.5 s, after the reset at 5 s, so each delayed step
    // has had its chance to repeat.
    clock().advance(0.5);
    tapButton();
    clock().advance(1);
    tapButton();
    clock().advance(4);
    loop().runUntilIdle();
    EXPECT_EQ(chatsOnStack(), 1u);
    EXPECT_EQ(received(), (std::vector<std::string>{CallManager::kGreeting, "我想买件：T恤"}));
}

// The summon ends with its man's session, by a logout or by another man signing in over it
// without one (a sign-in screen reached while signed in): the flow resets, its delayed steps
// are dropped, and the next man's first tap opens the request panel, not the choice sheet.
TEST_F(CallManagerTest, ALogoutOrAnotherSignInResetsTheSummonAndDropsItsDelayedSteps) {
    struct Ending {
        const char* name;
        std::function<void()> end;
    };
    const Ending endings[] = {
        {"logout", [] { UserCenter::sharedInstance().logout(); }},
        {"another man signs in",
         [] {
             // Signs in 1002 over the current session with the same token string, so a changed
             // token can't be what ends the summon.
             UserCenter::sharedInstance().finishLogin(
                 TNDataWrapper::dataWrapperWithObject(sys::Value::dictionary(
                     {{"data", sys::Value::dictionary({{"uid", "1002"},
                                                       {"token", std::string(kToken)},
                                                       {"isFirst", "0"},
                                                       {"sex", 1}})}})),
                 nullptr);
         }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        // Both rounds use one manager and one service, so each starts by ending the session left
        // by the one before.
        UserCenter::sharedInstance().logout();
        signInMan();
        summonWithLabel("T恤");
        chooseFirstGoddess();
        // Half a second after the choice, the steps it queued are all pending: greeting,
        // confirmation and reset.
        clock().advance(0.5);
        ending.end();
        EXPECT_EQ(manager->type(), CallManager::Idle);
        // 6 s is past the longest delay, 5 s, so a step that survived would have run.
        clock().advance(6);
        settle();
        EXPECT_TRUE(received().empty());
        EXPECT_EQ(requests("GET", "/api/tools/call_confirm"), 0u);

        // During a summon: every timer stops and the panel and the sheet leave the window.
        UserCenter::sharedInstance().logout();
        signInMan();
        summonWithLabel("衬衫");
        tapButton();
        const auto panel = manager->mensDemainView();
        const auto sheet = manager->goddessSelectView();
        ASSERT_TRUE(sheet && sheet->isShown());
        ending.end();
        EXPECT_EQ(panel->superview(), nullptr);
        EXPECT_EQ(sheet->superview(), nullptr);
        EXPECT_EQ(manager->requestTimer(), nullptr);
        EXPECT_EQ(manager->numberTimer(), nullptr);
        EXPECT_EQ(manager->invalidTimer(), nullptr);
        // The state decides what the tap opens: had it remained Calling, this would show the
        // choice sheet.
        tapButton();
        EXPECT_TRUE(manager->mensDemainView() && manager->mensDemainView()->isShown());
        EXPECT_EQ(manager->goddessSelectView(), nullptr);
    }
}

// A goddess's avatar still loading when her summon ends (a logout, another man's sign-in, the
// summon timing out) never lands on the idle button: the mascot stays, for the next man too.
TEST_F(CallManagerTest, TheEndedSummonsGoddessNeverComesBackOnTheIdleButton) {
    const sys::Data png =
        sys::Image::withPixels(sys::PixelBuffer(4, 4, sys::Color::rgb255(200, 80, 120)))->pngData();
    const accounttest::SessionCase cases[] = {
        {"logout", [] { UserCenter::sharedInstance().logout(); }, false},
        {"another man signed in",
         [] {
             UserCenter::sharedInstance().logout();
             AppWindowTest::signIn("1002", "周然", 1);
         },
         false},
        {"the summon timed out", [&] { pass(static_cast<int>(CallManager::kCountdownSeconds)); },
         true},
    };
    int round = 0;
    for (const accounttest::SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        UserCenter::sharedInstance().logout();
        signInMan();
        // Her avatar at the button's size, a new address each round so that none is cached.
        const std::string folder = "/avatars" + std::to_string(++round) + "/";
        const std::string avatar = folder + "2001-w150";
        service.reply("GET", avatar, std::string(png.begin(), png.end()), 200, "image/png");
        service.hold("GET", avatar);
        avatars = service.baseUrl() + folder;
        answered = 1;
        summonWithLabel("T恤");
        pass(6);  // the poll at 5 s finds her, the reveal at 6 s starts loading her avatar
        // The load has to be waiting at the service before the summon ends, or the case would test
        // nothing.
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", avatar) == 1; }));
        c.meanwhile();
        ASSERT_EQ(manager->type(), CallManager::Idle);
        service.release("GET", avatar);
        // Once another load of her avatar is answered, the reveal's has been too.
        bool avatarDone = false;
        sys::ImageDownloader::shared().downloadImage(
            service.baseUrl() + avatar, sys::ImageDownloadOptions::RetryFailed,
            sys::unbound([&](sys::ImagePtr, const std::optional<sys::Error>&, sys::ImageCacheType,
                             bool, const std::string&) { avatarDone = true; }));
        ASSERT_TRUE(loop().runUntil([&] { return avatarDone; }));
        loop().runUntilIdle();

        const sys::ImagePtr shown = button->profileView()->image();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->name(), "icon_manager_vadu") << "the mascot, not her avatar";
    }
}

// A man holds the panel's record button when he is signed out: the summon drops the panel, and
// its recording stops then, before the window cancels the finger.
TEST_F(CallManagerTest, TheRecordingOfAPanelDroppedAtALogoutStops) {
    tapButton();
    clock().advance(1);
    const auto record = window()->findByText("按住 说出你想买的衣服");
    ASSERT_NE(record, nullptr);
    auto& touch = sys::EventDispatch::sharedInstance();
    // A finger sent through the window's dispatch and left down, unlike sendActions(), so that
    // there is a touch to cancel after the logout. The point is converted to window coordinates
    // first.
    touch.touchDown(window(), record->convertPoint(record->bounds().center(), nullptr));
    loop().runUntilIdle();
    QYRecordAudio& audio = QYRecordAudio::sharedInstance();
    ASSERT_TRUE(audio.recorder());
    const auto file = audio.recordFilePath();
    clock().advance(60);
    UserCenter::sharedInstance().logout();
    EXPECT_EQ(manager->mensDemainView(), nullptr);
    EXPECT_FALSE(audio.recorder()) << "the microphone is off";
    EXPECT_FALSE(std::filesystem::exists(file));
    // The cancel comes when the panel has already been dropped; it must not start a recording
    // again.
    touch.cancelTouchIn(*window());
    loop().runUntilIdle();
    EXPECT_FALSE(audio.recorder());
}

// A summon belongs to the session it went out under: answered after its man signed out, or
// after another man signed in, it starts no poll, no countdown and no reveal, and the next tap
// opens the request panel, not the choice sheet.
TEST_F(CallManagerTest, AnUploadAnsweredLateStartsNothingOnceItsSessionEnded) {
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([] { AppWindowTest::signIn("1002", "周然", 1); })) {
        SCOPED_TRACE(c.name);
        UserCenter::sharedInstance().logout();
        signInMan();
        // The service counts requests over all rounds, so each round is measured from here.
        const std::size_t pollsBefore = requests("GET", "/api/tools/call_ns");
        service.hold("POST", "/api/tools/call_info");
        confirmLabel("T恤");
        ASSERT_TRUE(
            loop().runUntil([&] { return service.waiting("POST", "/api/tools/call_info") == 1; }));
        c.meanwhile();
        service.release("POST", "/api/tools/call_info");
        settle();
        // Takes the clock past the poll at 5 s: a started summon shows two polls, one at once and
        // one here, and a dropped one none.
        pass(6);

        EXPECT_EQ(manager->type(), c.stands ? CallManager::Calling : CallManager::Idle);
        EXPECT_EQ(manager->requestTimer() != nullptr, c.stands);
        EXPECT_EQ(manager->invalidTimer() != nullptr, c.stands);
        EXPECT_EQ(requests("GET", "/api/tools/call_ns") - pollsBefore, c.stands ? 2u : 0u)
            << "the poll at once and at 5 s, only for the man who asked";
        if (!c.stands) {
            tapButton();
            EXPECT_TRUE(manager->mensDemainView()->isShown());
            EXPECT_FALSE(manager->goddessSelectView() && manager->goddessSelectView()->isShown());
        }
    }
}

// A poll answered after its summon was reset never refills the answers: not after a logout,
// another man's sign-in, or the summon timing out in the same session.
TEST_F(CallManagerTest, APollAnsweredAfterItsSummonWasResetRevealsNothing) {
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        bool counts;
    };
    // Moves the clock without settle(), since the polls are being held and nothing answers them in
    // this time.
    const auto passWithoutAnswers = [this](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            clock().advance(1);
            loop().runUntilIdle();
        }
    };
    const Case cases[] = {
        {"the summon goes on", [] {}, true},
        {"logout", [] { UserCenter::sharedInstance().logout(); }, false},
        {"another man signed in",
         [] {
             UserCenter::sharedInstance().logout();
             AppWindowTest::signIn("1002", "周然", 1);
         },
         false},
        {"the summon timed out",
         [&] { passWithoutAnswers(static_cast<int>(CallManager::kCountdownSeconds) + 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserCenter::sharedInstance().logout();
        signInMan();
        answered = 2;
        service.hold("GET", "/api/tools/call_ns");
        confirmLabel("T恤");
        ASSERT_TRUE(
            loop().runUntil([&] { return service.waiting("GET", "/api/tools/call_ns") >= 1; }));
        c.meanwhile();
        service.release("GET", "/api/tools/call_ns");
        // Waits until no request is in flight, because several held polls may be released together
        // and the last answer matters as much as the first.
        ASSERT_TRUE(loop().runUntil(
            [&] { return HttpRequestEngine::sharedInstance().manager().operations().empty(); }));
        loop().runUntilIdle();
        // Reads the raw answers, which a late reply would fill directly; the badge would need a
        // reveal tick and could still look right.
        EXPECT_EQ(manager->godessArray().size(), c.counts ? 2u : 0u);
        UserCenter::sharedInstance().logout();
        loop().runUntilIdle();
    }
}

}  // namespace
