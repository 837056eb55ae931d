#include "chat/LianxuPushManger.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/MsgListItem.h"
#include "chat/MsgListVC.h"
#include "homes/MensManagerView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/im/IMClient.h"
#include "platform/kits/im/IMHub.h"
#include "platform/kits/im/IMHubTransport.h"
#include "platform/kits/im/IMStore.h"
#include "platform/media/AudioDeviceService.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "shell/ShellTestFixture.h"
#include "shell/TNDataWrapper.h"
#include "shell/drapolixAppDelegate.h"
#include "testing/SandboxTest.h"
#include "ui/TNListModel.h"

namespace {

class LianxuPushMangerTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        sys::Config::shared().setForTesting("im_password_salt", "0123456789ABCDEF");
    }

    static sys::IMClient& im() { return sys::IMClient::shared(); }
    static sys::IMHub& hub() { return sys::IMHub::shared(); }
    static LianxuPushManger& glue() { return LianxuPushManger::sharedInstance(); }

    static UserInfo userWithID(std::string id) {
        UserInfo user;
        user.setUserID(std::move(id));
        return user;
    }

    int& loginSuccessCount() {
        sys::NotificationCenter::defaultCenter().addObserver(
            &successes_, NOTI_LIANXU_LOGINSUCCESS,
            [this](const sys::Notification&) { ++successes_; });
        return successes_;
    }

    static const std::vector<std::string>& dataLoads() {
        static const std::vector<std::string> loads{"migrateLocalData()", "loadLocalData()",
                                                    "loadAllConversationsFromDatabase(true)"};
        return loads;
    }

private:
    int successes_ = 0;
};

TEST_F(LianxuPushMangerTest, ChatIdAndPasswordDerivation) {
    struct Case {
        std::string userID;
        std::string salt;  // empty: the built-in default
        std::string chatID;
        std::string password;
    };
    const Case cases[] = {
        {"abc", "0123456789ABCDEF", "3cd24fb0d6963f7d", "415f71775a3d2735"},
        {"abc", "", "3cd24fb0d6963f7d", "9224d82745bca647"},
        {"42", "", "3f027327d8461063", "c9dbcb5f8bec2034"},
        {"中", "", "31703955e64806b7", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userID);
        sys::Config::shared().resetForTesting();
        if (!c.salt.empty()) sys::Config::shared().setForTesting("im_password_salt", c.salt);
        const std::string chatID = LianxuPushManger::chatIDForUserID(c.userID);
        EXPECT_EQ(chatID, c.chatID);
        if (!c.password.empty()) {
            EXPECT_EQ(LianxuPushManger::passwordForChatID(chatID), c.password);
        }
    }
}

TEST_F(LianxuPushMangerTest, AFreshInstallLogsInWithTheDefaultSaltAndNeverLogsIt) {
    sys::Config::shared().resetForTesting();
    sys::Log::Capture log;
    glue().loginTavimore(userWithID("abc"));
    loop().runUntilIdle();
    EXPECT_EQ(hub().loginRequests(),
              (std::vector<sys::IMHub::LoginRequest>{{"3cd24fb0d6963f7d", "9224d82745bca647"}}));
    EXPECT_TRUE(im().isLoggedIn());
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("5D0A3F9C1E7B4286"), std::string::npos) << line;
        EXPECT_EQ(line.find("9224d82745bca647"), std::string::npos) << line;
    }
}

TEST_F(LianxuPushMangerTest, ThePasswordTheServiceIssuedWinsOverTheDerivedOne) {
    sys::Config::shared().setForTesting("im_password_salt", "");
    UserInfo user = userWithID("abc");
    user.setImPassword("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
    glue().loginTavimore(user);
    loop().runUntilIdle();
    EXPECT_EQ(hub().loginRequests(),
              (std::vector<sys::IMHub::LoginRequest>{
                  {"3cd24fb0d6963f7d", "0f1e2d3c4b5a69788796a5b4c3d2e1f0"}}));
}

TEST_F(LianxuPushMangerTest, WithoutASaltNoLoginIsTriedAndTheLogSaysWhy) {
    sys::Config::shared().setForTesting("im_password_salt", "");
    sys::Log::Capture log;
    glue().loginTavimore(userWithID("abc"));
    loop().runUntilIdle();
    EXPECT_TRUE(hub().loginRequests().empty());
    EXPECT_TRUE(im().requests().empty());
    EXPECT_TRUE(log.contains("im_password_salt is empty"));
}

TEST_F(LianxuPushMangerTest, TheIssuedPasswordLogsInAndTheDerivedOneNoLongerDoes) {
    // The sign-in reply carries it; the user keeps it as it keeps the token.
    UserInfo user;
    user.parseData(TNDataWrapper::dataWrapperWithObject(
        sys::Value::dictionary({{"uid", "abc"}, {"token", "t"}, {"im_password", "issued-7f3a"}})));
    EXPECT_EQ(user.imPassword(), "issued-7f3a");
    EXPECT_EQ(user.toDictioanry().get("im_password"), sys::Value("issued-7f3a"));

    const sys::Log::Capture log;
    sys::Config::shared().setForTesting("im_password_salt", "");
    glue().loginTavimore(user);
    loop().runUntilIdle();
    ASSERT_TRUE(im().isLoggedIn()) << "an issued password needs no salt";
    EXPECT_EQ(hub().loginRequests().back().password, "issued-7f3a");
    glue().loginOff();

    // The service set the account up with the issued password: the derived one is refused.
    sys::Config::shared().setForTesting("im_password_salt", "0123456789ABCDEF");
    glue().loginTavimore(userWithID("abc"));
    loop().runUntilIdle();
    EXPECT_FALSE(im().isLoggedIn());
    EXPECT_EQ(hub().loginRequests().back().password,
              LianxuPushManger::passwordForChatID("3cd24fb0d6963f7d"));
    EXPECT_FALSE(log.contains("issued-7f3a"));
}

TEST_F(LianxuPushMangerTest, UserWithoutIdDoesNothing) {
    const int& successes = loginSuccessCount();
    glue().loginTavimore(UserInfo());
    glue().loginTavimore(userWithID(""));
    loop().runUntilIdle();
    EXPECT_TRUE(im().requests().empty());
    EXPECT_EQ(successes, 0);
}

TEST_F(LianxuPushMangerTest, SuccessLoadsTheDataThenAnnouncesTheLoginOnTheMainLoop) {
    const int& successes = loginSuccessCount();
    glue().loginTavimore(userWithID("abc"));
    EXPECT_EQ(successes, 0) << "the service answers on a later turn of the loop";
    loop().runUntilIdle();
    EXPECT_EQ(successes, 1);
    EXPECT_TRUE(im().isLoggedIn());
    std::vector<std::string> expected{"login(3cd24fb0d6963f7d)"};
    expected.insert(expected.end(), dataLoads().begin(), dataLoads().end());
    EXPECT_EQ(im().requests(), expected);
}

// An IM login answered after its user's session ended belongs to nobody here: it loads no
// data, announces nothing and sends none of anybody's kept red packets.
TEST_F(LianxuPushMangerTest, ALoginAnsweredAfterTheSessionEndedDoesNothing) {
    const auto signIn = [](const char* id) {
        auto user = std::make_shared<UserInfo>(userWithID(id));
        UserCenter::sharedInstance().saveCurrentUser(user);
    };
    const int& successes = loginSuccessCount();
    for (const accounttest::SessionCase& c : accounttest::sessionCases([&] { signIn("xyz"); })) {
        SCOPED_TRACE(c.name);
        im().logoff(false);
        im().resetForTesting();
        const int before = successes;
        signIn("abc");
        glue().loginTavimore(userWithID("abc"));
        c.meanwhile();
        loop().runUntilIdle();
        EXPECT_EQ(successes - before, c.stands ? 1 : 0);
        std::vector<std::string> expected{"login(3cd24fb0d6963f7d)"};
        if (c.stands) expected.insert(expected.end(), dataLoads().begin(), dataLoads().end());
        EXPECT_EQ(im().requests(), expected);
    }
}

TEST_F(LianxuPushMangerTest, FailureLoadsTheDataOnly) {
    {
        sys::IMStore store(sandbox() / "Library/IMStore/3cd24fb0d6963f7d");
        sys::IMMessage kept("m1", "3cd24fb0d6963f7d", {sys::IMMessageBody::textBody("hi")});
        kept.setFrom("peer");
        kept.setConversationChatter("peer");
        ASSERT_EQ(store.addMessage(kept), sys::IMStore::Insert::Added);
    }
    const int& successes = loginSuccessCount();
    hub().setRefusesLogins(true);
    glue().loginTavimore(userWithID("abc"));
    loop().runUntilIdle();
    EXPECT_FALSE(im().isLoggedIn());
    EXPECT_EQ(successes, 0);
    std::vector<std::string> expected{"login(3cd24fb0d6963f7d)"};
    expected.insert(expected.end(), dataLoads().begin(), dataLoads().end());
    EXPECT_EQ(im().requests(), expected);
    const auto conversations = im().conversations();
    ASSERT_EQ(conversations.size(), 1u) << "the stored conversations are listed all the same";
    EXPECT_EQ(conversations[0]->chatter(), "peer");
}

TEST_F(LianxuPushMangerTest, FailedMigrationSkipsTheLocalDataButLoadsConversations) {
    // The account's store was written by a newer client.
    sys::IMStore(sandbox() / "Library/IMStore/3cd24fb0d6963f7d").setSchemaVersionForTesting(9);
    glue().loginTavimore(userWithID("abc"));
    loop().runUntilIdle();
    EXPECT_EQ(im().requests(),
              (std::vector<std::string>{"login(3cd24fb0d6963f7d)", "migrateLocalData()",
                                        "loadAllConversationsFromDatabase(true)"}));
}

class IMGlueSetUpTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        sys::Config::shared().setForTesting("im_password_salt", "0123456789ABCDEF");
    }
    static std::vector<std::string> asked() { return sys::IMClient::shared().requests(); }
    static bool wasAsked(const std::string& request) {
        const auto all = asked();
        return std::find(all.begin(), all.end(), request) != all.end();
    }
};

TEST_F(IMGlueSetUpTest, RegistersForwardsTheAppsStateAndFollowsTheSession) {
    const sys::Value launch = sys::Dictionary{
        {sys::kApplicationLaunchOptionsRemoteNotificationKey, sys::Dictionary{{"f", "im"}}}};
    LianxuPushManger::sharedInstance().setupPushApplication(launch);
    EXPECT_TRUE(sys::IMClient::shared().isRegistered());
    EXPECT_EQ(sys::IMClient::shared().apnsCertName(), "kelvora");
    EXPECT_TRUE(wasAsked("applicationDidFinishLaunching()"));
    EXPECT_TRUE(wasAsked("receiveRemoteNotification()")) << "an IM payload launched the app";

    app().enterBackground();
    EXPECT_TRUE(wasAsked("applicationEvent(DidEnterBackground)"));

    signIn(1);
    sys::NotificationCenter::defaultCenter().post(UserCenterLoginNotification);
    ASSERT_TRUE(loop().runUntil([] { return sys::IMClient::shared().isLoggedIn(); }));
    UserCenter::sharedInstance().logout();
    EXPECT_FALSE(sys::IMClient::shared().isLoggedIn());
    EXPECT_TRUE(wasAsked("logoff(false)"));
}

TEST_F(IMGlueSetUpTest, ANotificationOpensTheMessageTabUnlessTheAppWasActive) {
    signIn(0);
    const int& unread = count(NOTI_UNREADMESSAGECHANGE);
    auto& glue = LianxuPushManger::sharedInstance();
    glue.didReceiveRemoteNotificationWithApplication(sys::Dictionary{{"m", "1"}});
    clock().advance(1);
    EXPECT_EQ(topClass(), "GoddessHomeVC") << "active: only the count";
    EXPECT_EQ(unread, 1);

    app().setApplicationStateForTesting(sys::ApplicationState::Inactive);
    glue.didReceiveRemoteNotificationWithApplication(sys::Dictionary{{"m", "2"}});
    clock().advance(1);
    EXPECT_EQ(topClass(), "MessageManagerVC");
    glue.didReceiveLocalNotificationWithApplication({});
    clock().advance(1);
    EXPECT_EQ(navigator()->viewControllers().size(), 2u) << "already there";
    EXPECT_EQ(unread, 3);
}

TEST_F(IMGlueSetUpTest, MessagesKeptWhileAwayAreCountedOnTheMessageTabAndTheBadgeAtLogin) {
    LianxuPushManger::sharedInstance().setupPushApplication({});
    sys::IMClient goddess(std::make_unique<sys::IMHubTransport>());
    goddess.asyncLogin(LianxuPushManger::chatIDForUserID("7"), "pw", nullptr);
    ASSERT_TRUE(loop().runUntil([&] { return goddess.isLoggedIn(); }));
    for (const char* text : {"one", "two", "three"}) {
        goddess.sendMessage(
            std::make_shared<sys::IMMessage>(LianxuPushManger::chatIDForUserID("42"),
                                             std::vector{sys::IMMessageBody::textBody(text)}));
    }
    loop().runUntilIdle();
    std::int64_t countAtLogin = -1;
    sys::NotificationCenter::defaultCenter().addObserver(
        &countAtLogin, NOTI_LIANXU_LOGINSUCCESS, [&](const sys::Notification&) {
            countAtLogin = LianxuPushManger::loadAllUnreaderNumber();
        });

    signIn(1, "42");
    sys::NotificationCenter::defaultCenter().post(UserCenterLoginNotification);
    ASSERT_TRUE(loop().runUntil([] { return sys::IMClient::shared().isLoggedIn(); }));
    loop().runUntilIdle();
    EXPECT_EQ(countAtLogin, 3) << "the login is announced once the kept messages are stored";
    const auto bar = MensManagerView::sharedInstance();
    EXPECT_EQ(bar->newMsgNum(), 3);
    EXPECT_FALSE(bar->msgButton()->isHidden());
    EXPECT_EQ(bar->msgCountLabel()->text(), "3");
    EXPECT_EQ(app().applicationIconBadgeNumber(), 3);

    LianxuPushManger::makeConversationAllMessageAsRead("7");
    sys::NotificationCenter::defaultCenter().post(NOTI_UNREADMESSAGECHANGE);
    loop().runUntilIdle();
    EXPECT_EQ(bar->newMsgNum(), 0);
    EXPECT_TRUE(bar->msgButton()->isHidden());
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0) << "the badge follows the unread total";
    sys::NotificationCenter::defaultCenter().removeObserver(&countAtLogin);
}

// A signed-in man ("42") whose phone runs the glue, and a goddess ("7") on a second phone.
class IMGlueArrivalTest : public IMGlueSetUpTest {
protected:
    void SetUp() override {
        IMGlueSetUpTest::SetUp();
        auto& defaults = sys::UserDefaults::standard();
        defaults.setObject(true, kConfigVoiceKey);
        defaults.setObject(true, kConfigShakeKey);
        LianxuPushManger::sharedInstance().setupPushApplication({});
        signIn(1, "42");
        sys::NotificationCenter::defaultCenter().post(UserCenterLoginNotification);
        ASSERT_TRUE(loop().runUntil([] { return sys::IMClient::shared().isLoggedIn(); }));
        peer = std::make_unique<sys::IMClient>(std::make_unique<sys::IMHubTransport>());
        peer->asyncLogin(LianxuPushManger::chatIDForUserID("7"), "pw", nullptr);
        ASSERT_TRUE(loop().runUntil([this] { return peer->isLoggedIn(); }));
        sys::IMClient::shared().addDelegate(counter_);
    }

    static sys::Value goddessExt(const char* uid = "7") {
        return sys::Value::dictionary(
            {{"sender", sys::Value::dictionary({{"uid", uid}, {"nickname", "小雅"}})}});
    }

    // The goddess sends one message; answers once the man's phone has it.
    void arrive(sys::IMMessageBody body, sys::Value ext = goddessExt()) {
        auto message = std::make_shared<sys::IMMessage>(LianxuPushManger::chatIDForUserID("42"),
                                                        std::vector{std::move(body)});
        message->setExt(std::move(ext));
        peer->sendMessage(message);
        const std::int64_t before = received;
        ASSERT_TRUE(loop().runUntil([&] { return received > before; }));
    }

    static std::size_t sounds() { return sys::AudioDeviceService::shared().newMessageSoundCount(); }
    static std::size_t vibrations() { return sys::AudioDeviceService::shared().vibrationCount(); }

    std::unique_ptr<sys::IMClient> peer;
    std::int64_t received = 0;

private:
    class Counter : public sys::IMChatDelegate {
    public:
        explicit Counter(std::int64_t& count) : count_(count) {}
        void didReceiveMessage(const sys::IMMessagePtr&) override { ++count_; }

    private:
        std::int64_t& count_;
    };
    std::shared_ptr<Counter> counter_ = std::make_shared<Counter>(received);
};

TEST_F(IMGlueArrivalTest, AlertsAreThrottledToOneInThreeSeconds) {
    const int& unread = count(NOTI_UNREADMESSAGECHANGE);
    // Arrivals at 0, 2, 4 and 7 s: the one at 2 s is silent and does not move the window, the
    // one at 7 s comes exactly 3 s after the last alert.
    struct Step {
        double advance;
        std::size_t sounds;
    };
    for (const Step& step : {Step{0, 1}, Step{2, 1}, Step{2, 2}, Step{3, 3}}) {
        clock().advance(step.advance);
        arrive(sys::IMMessageBody::textBody("在吗"));
        EXPECT_EQ(sounds(), step.sounds);
        EXPECT_EQ(vibrations(), step.sounds);
    }
    loop().runUntilIdle();
    EXPECT_EQ(unread, 4) << "active: every arrival refreshes the counts";
    EXPECT_TRUE(app().scheduledLocalNotifications().empty());
}

TEST_F(IMGlueArrivalTest, WithBothSettingsOffTheWindowStillCloses) {
    auto& defaults = sys::UserDefaults::standard();
    defaults.setObject(false, kConfigVoiceKey);
    defaults.setObject(false, kConfigShakeKey);
    auto& glue = LianxuPushManger::sharedInstance();
    glue.playSoundAndVibration();
    defaults.setObject(true, kConfigVoiceKey);
    clock().advance(1);
    glue.playSoundAndVibration();
    EXPECT_EQ(sounds(), 0u);
    clock().advance(2);
    glue.playSoundAndVibration();
    EXPECT_EQ(sounds(), 1u);
    EXPECT_EQ(vibrations(), 0u);
}

TEST_F(IMGlueArrivalTest, ACalendarSetBackDoesNotMuteTheAlert) {
    // The phone's calendar can be set back; the run loop's clock only goes on.
    struct CalendarSetBack final : sys::Clock {
        explicit CalendarSetBack(const sys::ManualClock& time) : time(time) {}
        double now() const override { return time.now(); }
        sys::Date date() const override { return sys::Date{time.now() - back}; }
        const sys::ManualClock& time;
        double back = 0;
    };
    const auto calendar = std::make_shared<CalendarSetBack>(clock());
    sys::RunLoop::main().setClock(calendar);
    auto& glue = LianxuPushManger::sharedInstance();
    glue.playSoundAndVibration();
    calendar->back = 3600;
    clock().advance(4);
    glue.playSoundAndVibration();
    EXPECT_EQ(sounds(), 2u) << "an hour back on the calendar, 4 s on the clock";
    sys::RunLoop::main().setClock(std::shared_ptr<sys::Clock>(calendar, &clock()));
}

TEST_F(IMGlueArrivalTest, ArrivalsInTheBackgroundBecomeLocalNotifications) {
    app().setApplicationStateForTesting(sys::ApplicationState::Background);
    const int& unread = count(NOTI_UNREADMESSAGECHANGE);
    sys::IMClient::shared().setPushOptions(sys::IMPushOptions{1, "林默"});
    const sys::Value titled = sys::Value::dictionary(
        {{"sender", goddessExt()["sender"]},
         {sys::kIMPushExtKey, sys::Value::dictionary({{sys::kIMPushTitleKey, "来自小雅的礼物"}})}});
    struct Case {
        sys::IMMessageBody body;
        sys::Value ext;
        std::int64_t displayStyle;
        std::string alertBody;
    };
    const Case cases[] = {
        {sys::IMMessageBody::textBody("[):]你好"), goddessExt(), 1, "小雅：[):]你好"},
        {sys::IMMessageBody::locationBody(30.2, 120.1, "西湖"), goddessExt(), 1,
         "小雅发了一个位置"},
        {sys::IMMessageBody::voiceDataBody({'#', '!', 'A', 'M', 'R', '\n', 0x3C}, "record", 3),
         goddessExt(), 1, "小雅发了一段音频"},
        {sys::IMMessageBody::textBody("hi"), goddessExt(), 0, "您有一条新消息"},
        {sys::IMMessageBody::textBody("hi"), titled, 0, "来自小雅的礼物"},
        // A sender entry that is not the sending account names nobody.
        {sys::IMMessageBody::textBody("hi"), goddessExt("8"), 1, "：hi"},
    };
    for (const Case& c : cases) {
        sys::IMClient::shared().setPushOptions(sys::IMPushOptions{c.displayStyle, "林默"});
        arrive(c.body, c.ext);
    }
    const auto& notes = app().scheduledLocalNotifications();
    ASSERT_EQ(notes.size(), std::size(cases));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].alertBody, cases[i].alertBody);
        EXPECT_EQ(notes[i].alertAction, "打开");
        EXPECT_EQ(notes[i].soundName,
                  std::optional<std::string>(sys::LocalNotification::kDefaultSoundName));
        EXPECT_TRUE(notes[i].fireDate);
    }
    EXPECT_EQ(app().applicationIconBadgeNumber(), 6);
    loop().runUntilIdle();
    EXPECT_EQ(unread, static_cast<int>(std::size(cases))) << "the counts follow the store";
}

// In front, behind another window or in the background, a message the store keeps is counted
// at once, alike on the message tab and on the conversation list's rows.
TEST_F(IMGlueArrivalTest, TheTabAndTheListCountWhatTheStoreHoldsInEveryStateOfTheApp) {
    const auto bar = MensManagerView::sharedInstance();
    const auto list = sys::ViewController::make<MsgListVC>();
    navigator()->pushViewController(list, false);
    const auto listed = [&] {
        sys::DispatchQueue::global().waitUntilIdle();
        loop().runUntilIdle();
        std::int64_t sum = 0;
        for (const auto& item : list->tableViewModel()->modelItemArray()) {
            sum += std::static_pointer_cast<MsgListItem>(item)->num;
        }
        return sum;
    };
    ASSERT_EQ(listed(), 0);
    std::int64_t kept = 0;
    for (const auto state : {sys::ApplicationState::Active, sys::ApplicationState::Inactive,
                             sys::ApplicationState::Background}) {
        SCOPED_TRACE(static_cast<int>(state));
        app().setApplicationStateForTesting(state);
        arrive(sys::IMMessageBody::textBody("在吗"));
        ++kept;
        EXPECT_EQ(listed(), kept);
        EXPECT_EQ(bar->newMsgNum(), kept);
        EXPECT_EQ(bar->msgCountLabel()->text(), std::to_string(kept));
    }
}

// A login the IM service refuses still opens the account's store: the tab counts what it holds,
// not what the last person signed in had (the bar lasts across sign-ins), and not 0.
TEST_F(IMGlueArrivalTest, ARefusedLoginCountsTheAccountsStore) {
    arrive(sys::IMMessageBody::textBody("一"));
    arrive(sys::IMMessageBody::textBody("二"));
    loop().runUntilIdle();
    const auto bar = MensManagerView::sharedInstance();
    ASSERT_EQ(bar->newMsgNum(), 2);
    sys::IMHub::shared().setRefusesLogins(true);
    struct Case {
        const char* uid;
        std::int64_t counted;
    };
    for (const Case& c : {Case{"43", 0}, Case{"42", 2}}) {
        SCOPED_TRACE(c.uid);
        UserCenter::sharedInstance().logout();
        signIn(1, c.uid);
        sys::NotificationCenter::defaultCenter().post(UserCenterLoginNotification);
        loop().runUntilIdle();
        ASSERT_FALSE(sys::IMClient::shared().isLoggedIn());
        EXPECT_EQ(bar->newMsgNum(), c.counted);
    }
}

TEST_F(IMGlueArrivalTest, TheBadgeIsTheUnreadTotalAfterALocalNotification) {
    app().setApplicationStateForTesting(sys::ApplicationState::Background);
    sys::UserDefaults::standard().setObject(false, kConfigVoiceKey);
    // Whatever the badge showed before, it shows the unread messages after.
    for (const auto& [before, after] :
         {std::pair{0, 1}, std::pair{-1, 2}, std::pair{9, 3}, std::pair{3, 4}}) {
        app().setApplicationIconBadgeNumber(before);
        arrive(sys::IMMessageBody::textBody("hi"));
        EXPECT_EQ(app().applicationIconBadgeNumber(), after) << before;
    }
    EXPECT_FALSE(app().scheduledLocalNotifications().back().soundName) << "CONFIG_VOICE off";
}

TEST_F(IMGlueArrivalTest, AReconnectionAnnouncesTheLoginAgain) {
    const int& successes = count(NOTI_LIANXU_LOGINSUCCESS);
    sys::IMHub::shared().dropConnection(LianxuPushManger::chatIDForUserID("42"));
    loop().runUntilIdle();
    clock().advance(60);
    EXPECT_TRUE(sys::IMClient::shared().isConnected());
    EXPECT_EQ(successes, 1);
    const auto all = asked();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& r) { return r.starts_with("login("); }),
              1)
        << "the glue did not log in again";
}

TEST_F(IMGlueArrivalTest, TheClientsOwnAutomaticLoginIsSwitchedOffWhenItReportsOne) {
    auto& client = sys::IMClient::shared();
    LianxuPushManger::sharedInstance().loginOff();
    client.setIsAutoLoginEnabled(true);
    sys::NotificationCenter::defaultCenter().post(UserCenterLoginNotification);
    ASSERT_TRUE(loop().runUntil([&] { return client.isLoggedIn(); }));
    sys::IMHub::shared().dropConnection(LianxuPushManger::chatIDForUserID("42"));
    loop().runUntilIdle();
    ASSERT_FALSE(client.isConnected());
    app().enterBackground();
    app().enterForeground();  // without a connection
    ASSERT_TRUE(loop().runUntil([&] { return client.isConnected(); }));
    EXPECT_FALSE(LianxuPushManger::isAutoLogin());
}

TEST_F(IMGlueArrivalTest, ConversationOperationsByUserId) {
    arrive(sys::IMMessageBody::textBody("一"));
    arrive(sys::IMMessageBody::textBody("二"));
    EXPECT_EQ(LianxuPushManger::loadAllUnreaderNumber(), 2);
    EXPECT_EQ(LianxuPushManger::conversationUnreadNumberWithUid("7"), 2);
    EXPECT_EQ(LianxuPushManger::conversationUnreadNumberWithUid(std::nullopt), 0);
    LianxuPushManger::makeConversationAllMessageAsRead("7");
    EXPECT_EQ(LianxuPushManger::loadAllUnreaderNumber(), 0);
    EXPECT_FALSE(LianxuPushManger::deleteConversationByUid(std::nullopt, true));
    EXPECT_FALSE(LianxuPushManger::deleteConversationByUids({}, true));
    EXPECT_TRUE(LianxuPushManger::deleteConversationByUid("7", true));
    EXPECT_TRUE(sys::IMClient::shared().loadAllConversationsFromDatabase(false).empty());

    LianxuPushManger::sharedInstance().loginOff();
    EXPECT_FALSE(LianxuPushManger::isLoggedIn());
    EXPECT_EQ(LianxuPushManger::loadAllUnreaderNumber(), 0);
}

// Keeps every thread of a worker queue busy from construction until release(), so that what
// is queued meanwhile waits for a thread.
class BusyQueue {
public:
    explicit BusyQueue(sys::DispatchQueue& queue) : queue_(queue) {
        constexpr int kBackgroundThreads = 4;
        for (int i = 0; i < kBackgroundThreads; ++i) {
            queue_.async(sys::unbound([this] {
                std::unique_lock lock(mutex_);
                ++started_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_; });
            }));
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return started_ == kBackgroundThreads; });
    }
    ~BusyQueue() {
        release();
        queue_.waitUntilIdle();
    }
    BusyQueue(const BusyQueue&) = delete;
    BusyQueue& operator=(const BusyQueue&) = delete;

    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    sys::DispatchQueue& queue_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    bool released_ = false;
};

TEST_F(IMGlueArrivalTest, APushNicknameShowsTheDetailsAndIsSetOnTheBackgroundQueue) {
    auto& glue = LianxuPushManger::sharedInstance();
    auto& background = sys::DispatchQueue::global();
    glue.setApnsNickName("");
    background.waitUntilIdle();
    EXPECT_EQ(sys::IMClient::shared().pushOptions(), sys::IMPushOptions{});

    // Every thread of the background queue busy: the name waits for one.
    BusyQueue busy(background);
    glue.setApnsNickName("林默");
    EXPECT_EQ(sys::IMClient::shared().pushOptions(), sys::IMPushOptions{}) << "not on this thread";
    busy.release();
    background.waitUntilIdle();
    EXPECT_EQ(sys::IMClient::shared().pushOptions(), (sys::IMPushOptions{1, "林默"}));
}

// The name is the session's that set it: queued behind busy threads, it is not set on the
// shared client once that session has ended.
TEST_F(IMGlueArrivalTest, APushNicknameQueuedBeforeALogoutIsNotSet) {
    auto& background = sys::DispatchQueue::global();
    BusyQueue busy(background);
    LianxuPushManger::sharedInstance().setApnsNickName("林默");
    UserCenter::sharedInstance().logout();
    busy.release();
    background.waitUntilIdle();
    EXPECT_EQ(sys::IMClient::shared().pushOptions(), sys::IMPushOptions{});
}

TEST_F(IMGlueArrivalTest, TheEndOfAnOfflineDeliveryAlertsThenRefreshesAndATapOnTheViewDoesNothing) {
    const int& unread = count(NOTI_UNREADMESSAGECHANGE);
    auto& glue = LianxuPushManger::sharedInstance();
    glue.clickNewMessageView();
    loop().runUntilIdle();
    EXPECT_EQ(sounds(), 0u);
    EXPECT_EQ(unread, 0);

    glue.didFinishedReceiveOfflineMessages({});
    EXPECT_EQ(sounds(), 1u);
    EXPECT_EQ(vibrations(), 1u);
    loop().runUntilIdle();
    EXPECT_EQ(unread, 1);
    clock().advance(1);
    glue.didFinishedReceiveOfflineMessages({});
    EXPECT_EQ(sounds(), 1u) << "within the alert's window";
    loop().runUntilIdle();
    EXPECT_EQ(unread, 2);
}

}  // namespace
