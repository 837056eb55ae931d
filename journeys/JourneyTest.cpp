#include "journeys/JourneyTest.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "homes/GoddessHomeVC.h"
#include "homes/HomeOfMensVC.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/File.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/KitDemoMode.h"
#include "platform/kits/im/IMClient.h"
#include "platform/media/AudioDevice.h"
#include "platform/media/AudioFile.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Renderer.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/ViewController.h"
#include "shell/drapolixAppDelegate.h"

namespace journeys {
namespace {

// What the day's first start awards a seeded person.
constexpr const char* kDailyPoints = "积分 +5";
// Where a profile page shows its person's photo, under the bar.
const sys::Rect kProfilePhoto{0, 70, 320, 240};
// The spinning circle over a screen that loads.
constexpr const char* kSpinner = "LoadingCircel";
// The goods grids' tick once ticked.
const sys::Color kTickedGreen = sys::Color::rgb255(35, 177, 19);

}  // namespace

void JourneyTest::SetUp() {
    SandboxTest::SetUp();
    // Today's date: the service stamps what it sends with the real time.
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    clock_ = std::make_shared<sys::ManualClock>(sys::Date{now});
    loop().setClock(clock_);
    person_ = std::make_unique<Person>(*clock_);

    services_ = std::make_unique<JourneyServices>(sandbox() / "services");
    ASSERT_TRUE(services_->isRunning());
    configurePhone();
}

void JourneyTest::configurePhone() {
    services_->configureApp();
    sys::IMClient::shared().useConfiguredTransportForTesting();
    // The person speaks into a microphone: the generated voice stands in for one.
    sys::Config::shared().setForTesting("audio_input", "signal");
    sys::Config::shared().setForTesting("audio_output", "none");
    // What the speakers would play goes into a file the journey can listen to.
    sys::Config::shared().setForTesting("audio_output_file", playedClip().string());
}

void JourneyTest::TearDown() {
    // The screen the journey ended on is checked as every other.
    if (person_ && !HasFatalFailure()) person_->checkTheLastScreen();
    // What the other side saw, for a journey that went wrong.
    if (HasFailure() && services_)
        std::fprintf(stderr, "demo service log:\n%s\n", services_->log().c_str());
    sys::DispatchQueue::global().waitUntilIdle();
    delegate_.reset();
    SandboxTest::TearDown();
    services_.reset();
}

void JourneyTest::launchApp() {
    // As the program's main does.
    sys::KitDemoMode::setOn(true);
    sys::Application::shared().adoptMachineIdentity();
    sys::AudioDevice::shared().useConfiguredDevices();
    delegate_ = std::make_shared<drapolixAppDelegate>();
    ASSERT_TRUE(sys::Application::shared().launch(delegate_));
    person().settle();
}

void JourneyTest::restartApp() {
    // Killed: nothing is told it ends. What the process held goes with it (its threads are
    // stopped as a test's end stops them); what it wrote into the sandbox stays.
    sys::DispatchQueue::global().waitUntilIdle();
    delegate_.reset();
    testing::resetProcessState();
    loop().setClock(clock_);
    configurePhone();
    launchApp();
}

void JourneyTest::signInByPhone(const std::string& mobile) {
    Person& me = person();
    // The day's points come and go by themselves once a home shows.
    me.watchFor(kDailyPoints);
    ASSERT_TRUE(me.tapText("手机号登录"));
    ASSERT_TRUE(me.waitForScreen("PhoneLoginVC"));
    me.settle();
    expectFirstRowBelowTheBar("the phone sign-in");
    if (me.findText("输入手机号")) {
        ASSERT_TRUE(me.tapText("输入手机号"));
    } else {
        // The field remembers the number signed in last: the person clears it first.
        const auto field = firstRowOrField();
        ASSERT_TRUE(field && me.tap(field));
        // The keyboard comes up and the fields rise above it: the number shows again there.
        ASSERT_TRUE(me.waitUntil([&] { return !me.textsIn(field).empty(); }))
            << "the remembered number never showed above the keyboard:\n"
            << Person::screenDump();
        const auto shown = me.textsIn(field);
        const std::size_t digits = shown.empty() ? 0 : shown.front().size();
        for (std::size_t i = 0; i < digits; ++i) me.pressBackspace();
    }
    // The number field brings up the decimal pad (digits, no letters); he types on its keys.
    ASSERT_TRUE(me.typeOnTheKeys(mobile));
    Person::keepScreen("phone-number-pad");
    ASSERT_TRUE(me.tapText("获取验证码"));
    std::optional<std::string> code;
    ASSERT_TRUE(me.waitUntil([&] { return (code = services().signInCode(mobile)).has_value(); }))
        << "the service sent no code for " << mobile;
    ASSERT_TRUE(me.tapText("输入验证码"));
    ASSERT_TRUE(me.typeOnTheKeys(*code));
    ASSERT_TRUE(me.tapText("确定"));
}

void JourneyTest::arriveHome(const std::string& mobile, const std::string& homeScreen,
                             const std::string& invitation) {
    launchApp();
    signInByPhone(mobile);
    // Either home opens on its newest feed.
    ASSERT_TRUE(person().waitForScreenShowing(homeScreen, "最新"));
    getPastTheWelcome(invitation);
}

void JourneyTest::arriveHomeAsMan(const std::string& mobile) {
    arriveHome(mobile, "HomeOfMensVC", "打开推送，女神搭配师回复你时第一时间知道！");
}

void JourneyTest::arriveHomeAsGoddess(const std::string& mobile) {
    arriveHome(mobile, "GoddessHomeVC", "打开推送，男生召唤和奖励通知一条不漏~");
}

void JourneyTest::getPastTheWelcome(const std::string& invitation) {
    closeTheFirstStartPopUps(&invitation);
    ASSERT_FALSE(HasFatalFailure());
    waitForLogLine("earns the daily points");
    expectTheDailyPointsToShowAndGo();
}

void JourneyTest::expectTheDailyPointsToShowAndGo() {
    // They come with the home's first answer, while the person deals with the pop-ups: the
    // person has been watching for them since signing in.
    Person& me = person();
    EXPECT_TRUE(me.waitUntil([&] { return me.sawWatched(kDailyPoints); }))
        << "the daily points show";
    EXPECT_TRUE(me.waitUntil([&] { return !me.shows(kDailyPoints); }))
        << "the daily points go by themselves";
    me.settle();
}

void JourneyTest::closeTheFirstStartPopUps(const std::string* invitation) {
    // Each shows when it comes, over those added before it: the home's first-time tip as the
    // home loads, the daily points' coins and the promotion with the home's first answer (the
    // promotion drops in 4 s after it), the invitation to notifications 3 s after the home, so
    // the promotion drops in beneath the invitation. A finger reaches only the one on top: the
    // person closes that one once it rests where it is drawn, then the one beneath, and leaves
    // the coins to go by themselves.
    Person& me = person();
    enum class PopUp { None, Tip, Promotion, Invitation };
    const auto tip = [&] {
        for (const char* image : {HomeOfMensVC::kIntroImage, GoddessHomeVC::kIntroImage})
            if (auto reached = me.findImage(image)) return reached;
        return sys::ViewPtr{};
    };
    const auto onTop = [&] {
        if (invitation && me.findText(*invitation)) return PopUp::Invitation;
        if (me.findImage("btn_close_blue")) return PopUp::Promotion;
        return tip() ? PopUp::Tip : PopUp::None;
    };
    const auto tipShows = [&] {
        return me.picturesShown(HomeOfMensVC::kIntroImage) +
                   me.picturesShown(GoddessHomeVC::kIntroImage) >
               0;
    };
    bool promotionClosed = false;
    bool invitationAnswered = invitation == nullptr;
    while (!promotionClosed || !invitationAnswered || tipShows()) {
        PopUp top = PopUp::None;
        ASSERT_TRUE(me.waitUntil([&] { return (top = onTop()) != PopUp::None; }))
            << "no first-start pop-up on top:\n"
            << Person::screenDump();
        // A moment to take it in (a promotion still drops in); another may come over it.
        me.settle();
        if (onTop() != top) continue;
        switch (top) {
            case PopUp::Invitation:
                // The promotion, added before the invitation, drops in beneath it.
                if (!promotionClosed) {
                    ASSERT_TRUE(me.waitUntil([&] {
                        return me.picturesShown("btn_close_blue") > 0;
                    })) << "the promotion beneath the invitation:\n"
                        << Person::screenDump();
                    me.settle();
                    ASSERT_TRUE(me.findText(*invitation))
                        << "the invitation still on top of the promotion:\n"
                        << Person::screenDump();
                }
                Person::keepScreen("welcome-invitation");
                ASSERT_TRUE(me.tapText("取消"));
                invitationAnswered = true;
                break;
            case PopUp::Promotion:
                Person::keepScreen("welcome-promotion");
                ASSERT_TRUE(me.tapImage("btn_close_blue"));
                promotionClosed = true;
                break;
            case PopUp::Tip:
                Person::keepScreen("welcome-tip");
                ASSERT_TRUE(me.tap(tip()));
                break;
            case PopUp::None:
                break;
        }
    }
    me.settle();
}

void JourneyTest::putAwayTheFirstTimeTip() {
    // The home's first-time tip lies over everything until a tap puts it away.
    Person& me = person();
    for (const char* tip : {HomeOfMensVC::kIntroImage, GoddessHomeVC::kIntroImage}) {
        if (me.findImage(tip)) {
            ASSERT_TRUE(me.tapImage(tip));
            me.settle();
        }
    }
}

void JourneyTest::signInAgainAsMan(const std::string& mobile) {
    Person& me = person();
    signInByPhone(mobile);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(me.waitForScreenShowing("HomeOfMensVC", "最新"));
    closeTheFirstStartPopUps(nullptr);
    ASSERT_FALSE(HasFatalFailure());
    expectTheDailyPointsToShowAndGo();
}

void JourneyTest::signOutInTheSettings() {
    Person& me = person();
    ASSERT_TRUE(me.tapText("设置"));
    ASSERT_TRUE(me.waitForScreen("ConfigVC"));
    // The settings measure the picture cache in the background under a spinner, then draw
    // their rows anew: the person waits for the size to show in its row before tapping.
    ASSERT_TRUE(me.waitUntil([&] {
        const auto size = me.textsIn(me.rowShowing("清除缓存"));
        return !me.showsASpinner() && me.picturesShown(kSpinner) == 0 &&
               std::ranges::any_of(size, [](const std::string& text) {
                   return text.ends_with("M") && text != "0.00M";
               });
    })) << "the cache's size never showed:\n"
        << Person::screenDump();
    me.settle();
    ASSERT_TRUE(me.tapText("退出账号"));
    ASSERT_TRUE(me.waitForText("手机号登录"));
    me.settle();
}

void JourneyTest::expectTheProfileOf(const std::string& name) {
    Person& me = person();
    EXPECT_TRUE(me.waitForText(name)) << "whose page it is";
    EXPECT_TRUE(me.waitUntil([&] { return Person::distinctColours(kProfilePhoto) > 2; }))
        << "the photo fills the top of " << name << "'s page:\n"
        << Person::screenDump();
}

void JourneyTest::openTheChatWithHerFan(const std::string& fan) {
    Person& me = person();
    // With news the tab shows its count over the icon.
    ASSERT_TRUE(me.tapAnyImage({"icon_message", "icon_message_pink"}));
    ASSERT_TRUE(me.waitForScreenShowing("MessageManagerVC", "系统通知"));
    me.settle();
    ASSERT_TRUE(me.tapText("分组"));
    ASSERT_TRUE(me.tapText("活跃粉丝"));
    ASSERT_TRUE(me.waitForScreenShowing("MsgGroupVC", "活跃粉丝"));
    ASSERT_TRUE(me.tapText(fan));
    ASSERT_TRUE(me.waitForScreenShowing("SmsListVC", fan));
    me.settle();
}

void JourneyTest::summonWithLabel(const std::string& label) {
    Person& me = person();
    ASSERT_TRUE(me.tapImage("icon_manager_vadu"));
    me.settle();
    ASSERT_TRUE(me.tapText(label));
    me.settle();
    ASSERT_TRUE(me.waitForText("你想买："));
    ASSERT_TRUE(me.tapText("召唤女神"));
}

void JourneyTest::openTheGoddessesWhoAnswered() {
    Person& me = person();
    // The button counts the goddesses who answered over itself.
    ASSERT_TRUE(me.waitUntil([&] {
        const auto button = me.findImage("icon_manager_bg");
        const auto counted = button ? me.textsIn(button->superview()) : std::vector<std::string>{};
        return std::ranges::find(counted, "1") != counted.end();
    })) << "the summon button never counted a goddess:\n"
        << Person::screenDump();
    Person::keepScreen("summon-counted");
    ASSERT_TRUE(me.tapImage("icon_manager_bg"));
    ASSERT_TRUE(me.waitForText("位女神响应了你的召唤，选一位吧"));
    me.settle();
}

void JourneyTest::pickTheFirstGoddess() {
    Person& me = person();
    const auto first = me.firstVisibleRow();
    ASSERT_TRUE(first) << "no goddess to pick:\n" << Person::screenDump();
    // Her cell shows her name first; the chat with her has it as its title.
    const auto texts = me.textsIn(first);
    ASSERT_FALSE(texts.empty()) << "her cell shows no name:\n" << Person::screenDump();
    const std::string goddess = texts.front();
    ASSERT_TRUE(me.tapImageIn(first, "PairUnCheckMark"));
    ASSERT_TRUE(me.tapTextContaining("确定（"));
    ASSERT_TRUE(me.waitForScreenShowing("SmsListVC", goddess));
    me.settle();
}

void JourneyTest::summonWithLabelAndPickTheFirstGoddess(const std::string& label) {
    summonWithLabel(label);
    ASSERT_FALSE(HasFatalFailure());
    openTheGoddessesWhoAnswered();
    ASSERT_FALSE(HasFatalFailure());
    pickTheFirstGoddess();
}

bool JourneyTest::goodsShowsTicked(const std::string& title) {
    const auto tick = person().findTextInRowShowing(title, "✓");
    if (!tick) return false;
    const sys::Rect at = Person::screenFrame(*tick);
    return Person::pixelsOfColour(at, kTickedGreen) > at.width() * at.height() / 3;
}

bool JourneyTest::tickTheGoods(const std::string& title) {
    Person& me = person();
    if (!me.tapTextInRowShowing(title, "✓")) return false;
    if (me.waitUntil([&] { return goodsShowsTicked(title); })) return true;
    ADD_FAILURE() << "the tick of " << title << " never showed green:\n" << Person::screenDump();
    return false;
}

std::optional<std::string> JourneyTest::openTheOffersChat() {
    Person& me = person();
    const std::string ended = "私人搭配课堂结束，请刷新后寻找新的搭配师";
    for (int tries = 0; tries < 2; ++tries) {
        if (!me.tapText("私人搭配课堂")) return std::nullopt;
        if (!me.waitUntil([&] { return me.topScreenClass() == "SmsListVC" || me.shows(ended); }))
            return std::nullopt;
        if (!me.shows(ended)) {
            // Her chat: its title is her name.
            if (!me.waitForScreen("SmsListVC")) return std::nullopt;
            if (!me.waitUntil([&] { return !me.screenTitle().empty(); })) {
                ADD_FAILURE() << "her chat shows no title:\n" << Person::screenDump();
                return std::nullopt;
            }
            return me.screenTitle();
        }
        if (!me.tapText("确定")) return std::nullopt;
        me.settle();
        me.drag({160, 150}, {160, 450});
        me.settle();
        if (!me.waitForText("私人搭配课堂")) return std::nullopt;
    }
    return std::nullopt;
}

bool JourneyTest::sayInTheChat(const std::string& text) {
    Person& me = person();
    if (!me.tapText("回复")) return false;
    me.type(text);
    me.pressReturn();
    return true;
}

std::filesystem::path JourneyTest::playedClip() const {
    return sandbox() / "played.wav";
}

double JourneyTest::secondsPlayed() const {
    const auto bytes = sys::readFile(playedClip());
    if (!bytes) return 0;
    const auto clip = sys::AudioFile::decode(*bytes);
    return clip ? clip->duration() : 0;
}

bool JourneyTest::waitForLogLine(const std::string& fragment) {
    if (person().waitUntil([&] { return services().logLine(fragment).has_value(); })) return true;
    ADD_FAILURE() << "the service never logged \"" << fragment << "\":\n" << services().log();
    return false;
}

std::size_t JourneyTest::logLines(const std::string& fragment) const {
    std::size_t count = 0;
    const std::string log = services_->log();
    for (std::size_t at = log.find(fragment); at != std::string::npos;
         at = log.find(fragment, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace journeys
