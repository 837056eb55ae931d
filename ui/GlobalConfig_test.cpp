/*
 * Checks the static helpers of GlobalConfig, from value checks and conversions to toasts, stored
 * settings, device facts, dates, text patterns and view factories. Helpers that only compute run
 * as plain tests; those that touch defaults, the clock, the run loop or the application object run
 * in fixtures built on SandboxTest. Toast tests drain the loop to make a label appear in the
 * fixture's window, then advance the test clock to make it leave. Settings tests call relaunch()
 * in between, so that what they read afterwards has to come from the stored file.
 */
#include "ui/GlobalConfig.h"

#include <gtest/gtest.h>

#include <thread>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Transition.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"
#include "ui/DeviceLocale.h"

namespace {

// Each row runs through all three checks, so a value accepted by the wrong check fails too. Only
// the container's own count matters: an array holding one empty text passes, and so does a
// dictionary whose single value is null.
TEST(GlobalConfigTest, ChecksAcceptOnlyNonEmptyValuesOfTheirKind) {
    struct Case {
        sys::Value value;
        bool isString, isArray, isDictionary;
    };
    const Case cases[] = {
        {sys::Value(), false, false, false},
        {sys::Value::null(), false, false, false},
        {"", false, false, false},
        {"a", true, false, false},
        {5, false, false, false},
        {true, false, false, false},
        {sys::Value::array(), false, false, false},
        {sys::Value::array({""}), false, true, false},
        {sys::Value::dictionary(), false, false, false},
        {sys::Value::dictionary({{"k", sys::Value::null()}}), false, false, true},
        {sys::Data{1}, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(c.value), c.isString)
            << c.value.description();
        EXPECT_EQ(GlobalConfig::isKindOfNSArrayClassAndCountGreaterThanZero(c.value), c.isArray)
            << c.value.description();
        EXPECT_EQ(GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(c.value),
                  c.isDictionary)
            << c.value.description();
    }
}

// The number 5 is not formatted as "5". A value that is not a text gives the same empty result as
// an empty text, so callers cannot tell the two apart.
TEST(GlobalConfigTest, ConvertToStringGivesOnlyNonEmptyTexts) {
    EXPECT_EQ(GlobalConfig::convertToString("衬衫"), "衬衫");
    EXPECT_EQ(GlobalConfig::convertToString(5), "");
    EXPECT_EQ(GlobalConfig::convertToString(""), "");
    EXPECT_EQ(GlobalConfig::convertToString(sys::Value::null()), "");
}

TEST(GlobalConfigTest, ContainerConversionsPassTheVeryObjectOrANewEmptyOne) {
    const auto array = sys::Value::array({1});
    // Both sides are pointers, so equality here means the same array object and not merely equal
    // contents. A change made through the result would show in the original value.
    EXPECT_EQ(GlobalConfig::convertToArray(array), array.asArray());
    const auto emptyArray = sys::Value::array();
    const auto converted = GlobalConfig::convertToArray(emptyArray);
    EXPECT_TRUE(converted->empty());
    // Both arrays are empty and would be equal by content; the inequality holds because a fresh
    // object is returned instead of the one passed in.
    EXPECT_NE(converted, emptyArray.asArray());
    // A value of the wrong kind gives an empty array rather than null, which lets callers use the
    // result without a null check.
    EXPECT_TRUE(GlobalConfig::convertToArray(sys::Value::dictionary({{"k", 1}}))->empty());

    const auto dictionary = sys::Value::dictionary({{"k", 1}});
    EXPECT_EQ(GlobalConfig::convertToDictionary(dictionary), dictionary.asDictionary());
    const auto emptyDictionary = sys::Value::dictionary();
    EXPECT_NE(GlobalConfig::convertToDictionary(emptyDictionary), emptyDictionary.asDictionary());
    // The array holds one element, so the empty result comes from its kind and not from its count.
    EXPECT_TRUE(GlobalConfig::convertToDictionary(array)->empty());
}

TEST(GlobalConfigTest, ConvertToNumberKeepsNumbersAndBooleans) {
    EXPECT_EQ(GlobalConfig::convertToNumber(true), sys::Value(true));
    EXPECT_EQ(GlobalConfig::convertToNumber(2.5), sys::Value(2.5));
    EXPECT_EQ(GlobalConfig::convertToNumber(7), sys::Value(7));
    // The text "1" is not parsed into a number. The result is a boolean false, and isBool() is
    // checked first to tell it from a numeric zero.
    const auto fromText = GlobalConfig::convertToNumber("1");
    EXPECT_TRUE(fromText.isBool());
    EXPECT_FALSE(fromText.asBool());
}

class SaveUserDefaultTest : public testing::SandboxTest {
protected:
    // Stands for ending the app and starting it again: state held in memory is reset, while the
    // sandbox's files stay for the next read.
    static void relaunch() { sys::TestReset::resetAll(); }
};

TEST_F(SaveUserDefaultTest, WritesEveryKeyToDiskAndLeavesOthersAlone) {
    auto& defaults = sys::UserDefaults::standard();
    // setObject takes the value first and the key second, so this stores "kept" under the key
    // "other". The line below gives CONFIG_SHAKE an old value that the save has to replace.
    defaults.setObject("kept", "other");
    defaults.setObject("old", "CONFIG_SHAKE");

    GlobalConfig::saveUserDefaultWithDictionary(
        sys::Dictionary{{"CONFIG_SHAKE", true}, {"CONFIG_VOICE", false}, {"phone", "138"}});
    // Read before the relaunch, this shows that the new value is visible at once in memory as well
    // as later from disk.
    EXPECT_TRUE(defaults.boolForKey("CONFIG_SHAKE"));

    relaunch();
    // The defaults object is asked for again after the reset instead of using the earlier
    // reference, which belongs to the launch that ended.
    auto& reread = sys::UserDefaults::standard();
    // Comparing with sys::Value checks the kind as well: the booleans must come back from disk as
    // booleans and "138" as a text.
    EXPECT_EQ(reread.objectForKey("CONFIG_SHAKE"), sys::Value(true));
    EXPECT_EQ(reread.objectForKey("CONFIG_VOICE"), sys::Value(false));
    EXPECT_EQ(reread.objectForKey("phone"), sys::Value("138"));
    EXPECT_EQ(reread.objectForKey("other"), sys::Value("kept"));
}

TEST_F(SaveUserDefaultTest, AnEmptyDictionaryChangesNothing) {
    // One entry is stored first so that the comparison is not between two empty stores. It must
    // also reach disk, because the second reading happens after a relaunch.
    sys::UserDefaults::standard().setObject("v", "k");
    const auto before = sys::UserDefaults::standard().dictionaryRepresentation();
    GlobalConfig::saveUserDefaultWithDictionary({});
    relaunch();
    EXPECT_EQ(sys::UserDefaults::standard().dictionaryRepresentation(), before);
}

// ---- Toast and alerts

class GlobalConfigScreenTest : public testing::SandboxTest {
protected:
    // The window has to be the key window before a test asks for a toast, since toasts() searches
    // this window alone.
    void SetUp() override {
        SandboxTest::SetUp();
        window_ = std::make_shared<sys::Window>();
        window_->makeKeyAndVisible();
    }

    // Treats every label in the window as a toast. That holds as long as tests using it add no
    // labels of their own.
    std::vector<std::shared_ptr<sys::Label>> toasts() { return window_->findAll<sys::Label>(); }

    // Gives null both when no alert is visible and when several are, so a single ASSERT_TRUE on
    // the result catches a missing alert and a duplicate one.
    static std::shared_ptr<sys::AlertView> onlyAlert() {
        const auto alerts = sys::AlertView::visibleAlerts();
        return alerts.size() == 1 ? alerts.front() : nullptr;
    }

    std::shared_ptr<sys::Window> window_;
};

// The added twenty goes to the height alone; the width stays 220 for short and long texts. A
// positive offset moves the box up, so 30 puts its top edge 30 points above the centred position.
TEST_F(GlobalConfigScreenTest, ToastIsABoxOfTheTextPlusTwentyCentredAndRaisedByTheOffset) {
    const double line = sys::Font::system(14).lineHeight();
    struct Case {
        std::string message;
        double offset;
        double textHeight;
    };
    const std::string longText(40, 'x');  // 40 x 7 points: two lines within 220
    for (const Case& c : {Case{"网络错误", 0, line}, Case{"网络错误", 30, line},
                          Case{"请输入手机号", 20, line}, Case{longText, 0, 2 * line}}) {
        GlobalConfig::showAlertViewWithMessage(c.message, c.offset);
        // The call only queues the work, so the window is still empty here. The loop has to run
        // before the label can be found, and later checks depend on that.
        EXPECT_TRUE(toasts().empty()) << "shown only after the caller returns";
        loop().runUntilIdle();

        ASSERT_EQ(toasts().size(), 1u) << c.message;
        const auto toast = toasts().front();
        // For the long text this is two line heights plus 20, for the others one line height plus
        // 20. The same height is used below to work out the centred y.
        const double height = c.textHeight + 20;
        const sys::Rect screen = sys::Screen::main().bounds();
        EXPECT_DOUBLE_EQ(toast->frame().width(), 220);
        EXPECT_DOUBLE_EQ(toast->frame().height(), height) << c.message;
        EXPECT_DOUBLE_EQ(toast->frame().x(), (screen.width() - 220) / 2);
        EXPECT_DOUBLE_EQ(toast->frame().y(), (screen.height() - height) / 2 - c.offset);
        EXPECT_EQ(toast->text(), c.message);
        EXPECT_EQ(toast->textColor(), sys::Color::whiteColor());
        EXPECT_EQ(toast->font(), sys::Font::system(14));
        EXPECT_EQ(toast->textAlignment(), sys::TextAlignment::Center);
        // Zero lines means no limit, which lets the forty-character text wrap onto its second line
        // instead of being cut.
        EXPECT_EQ(toast->numberOfLines(), 0);
        EXPECT_EQ(toast->backgroundColor(), sys::Color::rgba(0, 0, 0, 0.5));
        EXPECT_DOUBLE_EQ(toast->layer().cornerRadius, 7);
        EXPECT_TRUE(toast->clipsToBounds());
        // With interaction off, the toast does not take touches meant for the views below it.
        EXPECT_FALSE(toast->isUserInteractionEnabled());

        // Pins the lifetime to one second: still there at 0.99, gone at 1.00. Its removal also
        // leaves the window empty for the next row, which starts by expecting no toast.
        clock().advance(0.99);
        EXPECT_EQ(toasts().size(), 1u);
        clock().advance(0.01);
        EXPECT_TRUE(toasts().empty());
    }
}

// The loop is drained before looking, because a toast that was queued would not be visible until
// then and the test would pass for the wrong reason.
TEST_F(GlobalConfigScreenTest, EmptyToastShowsNothing) {
    GlobalConfig::showAlertViewWithMessage("", 0);
    GlobalConfig::showAnimationAlertViewWithMessage("");
    loop().runUntilIdle();
    EXPECT_TRUE(toasts().empty());
}

TEST_F(GlobalConfigScreenTest, ToastsFromAnyThreadOverlapAndLeaveTogether) {
    // The worker is joined before the second call, so both requests are queued by the time the
    // loop runs on the test's thread.
    std::thread worker([] { GlobalConfig::showAlertViewWithMessage("上传失败", 0); });
    worker.join();
    GlobalConfig::showAlertViewWithMessage("上传失败", 0);
    loop().runUntilIdle();

    const auto shown = toasts();
    // A second toast neither replaces the first nor waits for it. Both have the same frame, and
    // since they appear in the same run of the loop, one second removes both.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->frame(), shown[1]->frame());
    clock().advance(1);
    EXPECT_TRUE(toasts().empty());
}

TEST_F(GlobalConfigScreenTest, AnimatedToastPulsesNearTheTopForTwoSeconds) {
    GlobalConfig::showAnimationAlertViewWithMessage("领取成功");
    loop().runUntilIdle();
    ASSERT_EQ(toasts().size(), 1u);
    const auto toast = toasts().front();
    // The top edge is fixed at 100 points here, unlike the plain toast, whose y follows from the
    // screen height and the offset.
    EXPECT_DOUBLE_EQ(toast->frame().y(), 100);
    EXPECT_DOUBLE_EQ(toast->frame().height(), sys::Font::system(14).lineHeight() + 20);
    EXPECT_EQ(toast->backgroundColor(), sys::Color::rgba(1.0, 100.0 / 255, 165.0 / 255));

    std::vector<std::string> keyPaths;
    for (const auto& running : toast->layerAnimations()) {
        const auto basic = std::dynamic_pointer_cast<sys::BasicAnimation>(running.animation);
        // Stops the test if an animation is of another class, since the lines below use the cast
        // pointer.
        ASSERT_TRUE(basic);
        EXPECT_EQ(basic->repeatCount(), 2);
        EXPECT_FALSE(basic->isRemovedOnCompletion());
        // One expectation covers both animations: scaling must run back to its start, while the
        // opacity animation must not reverse.
        EXPECT_EQ(basic->autoreverses(), basic->keyPath() == "transform.scale");
        keyPaths.push_back(basic->keyPath());
    }
    // Comparing the whole list proves that exactly these two animations run, and in this order.
    EXPECT_EQ(keyPaths, (std::vector<std::string>{"opacity", "transform.scale"}));

    // The toast lasts two seconds, twice as long as the plain one: present at 1.99 and gone at
    // 2.00.
    clock().advance(1.99);
    EXPECT_EQ(toasts().size(), 1u);
    clock().advance(0.01);
    EXPECT_TRUE(toasts().empty());
}

// The text goes into the title and the message stays empty. The only button is also the cancel
// button, which is why both have index 0.
TEST_F(GlobalConfigScreenTest, AlertShowsTheTextAsTitleWithOneOkButton) {
    GlobalConfig::alert("今日次数已用完");
    auto alert = onlyAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "今日次数已用完");
    EXPECT_EQ(alert->message(), "");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_TRUE(alert->pressButtonWithTitle("确定"));
    EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());
}

// This overload gives the same answer as the plain check and adds an alert on failure. The number
// 5 fails because it is not a text, whatever its value.
TEST_F(GlobalConfigScreenTest, StringCheckWithAlertAlertsOnlyOnFailure) {
    EXPECT_TRUE(GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero("138", "请输入手机号"));
    EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());
    EXPECT_FALSE(GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(5, "请输入手机号"));
    ASSERT_TRUE(onlyAlert());
    EXPECT_EQ(onlyAlert()->title(), "请输入手机号");
}

TEST_F(GlobalConfigScreenTest, CallsAreRefusedOnDevicesThatCannotCall) {
    auto& app = sys::Application::shared();
    GlobalConfig::makeCall("10086");
    // The default test device can call, so the number is opened as a tel: address and no alert is
    // needed.
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"tel:10086"});

    app.setDeviceModelForTesting("iPod touch");
    GlobalConfig::makeCall("10086");
    // The list of opened addresses keeps the first call, so a size of one proves that the second
    // call opened nothing.
    EXPECT_EQ(app.openedURLs().size(), 1u);
    ASSERT_TRUE(onlyAlert());
    EXPECT_EQ(onlyAlert()->title(), "设备不支持打电话功能！");
}

// ---- Stored settings and first-show flags

using GlobalConfigSettingsTest = SaveUserDefaultTest;

// Absent keys, empty texts and values of another kind all read as an empty text. A stored number
// such as 5 is therefore not reachable through this helper.
TEST_F(GlobalConfigSettingsTest, GetObjectWithKeyReadsOnlyNonEmptyTexts) {
    auto& defaults = sys::UserDefaults::standard();
    defaults.setObject("13800000000", "phone");
    defaults.setObject(5, "number");
    defaults.setObject("", "empty");
    EXPECT_EQ(GlobalConfig::getObjectWithKey("phone"), "13800000000");
    EXPECT_EQ(GlobalConfig::getObjectWithKey("number"), "");
    EXPECT_EQ(GlobalConfig::getObjectWithKey("empty"), "");
    EXPECT_EQ(GlobalConfig::getObjectWithKey("absent"), "");
}

// Two flags are kept per class: "intro" plus the class name for the installation, and the same key
// plus "uid" and the user's id for each user. Only the first decides the answer, but the second is
// written as well.
TEST_F(GlobalConfigSettingsTest, IntroShowsOncePerInstallationAndMarksEveryUser) {
    const auto flag = [](const std::string& key) {
        return sys::UserDefaults::standard().objectForKey(key);
    };

    EXPECT_TRUE(GlobalConfig::isFirshShowIntroViewOfClass("HomeOfMensVC"));
    EXPECT_EQ(flag("introHomeOfMensVC"), sys::Value(true));
    // Nobody is signed in yet, so the user part of the key is empty and the name ends in "uid".
    EXPECT_EQ(flag("introHomeOfMensVCuid"), sys::Value(true));

    // A new user on the same installation gets false, because the installation flag is already
    // set, yet a flag for u1 is still recorded.
    accounttest::signInAs("u1");
    EXPECT_FALSE(GlobalConfig::isFirshShowIntroViewOfClass("HomeOfMensVC"));
    EXPECT_EQ(flag("introHomeOfMensVCuidu1"), sys::Value(true));

    // After the relaunch the false answer for u2 can only come from the flag stored on disk.
    relaunch();
    accounttest::signInAs("u2");
    EXPECT_FALSE(GlobalConfig::isFirshShowIntroViewOfClass("HomeOfMensVC"));
    EXPECT_EQ(flag("introHomeOfMensVCuidu2"), sys::Value(true));
    // Another class has its own flag, so its first call gives true and the second false,
    // independent of the class used before.
    EXPECT_TRUE(GlobalConfig::isFirshShowIntroViewOfClass("GoddessHomeVC"));
    EXPECT_FALSE(GlobalConfig::isFirshShowIntroViewOfClass("GoddessHomeVC"));

    // A launch that shows the screen to the same user again leaves the stored file alone (a
    // write replaces the file: the name kept for it then names the old one).
    const auto file = sys::Paths::preferences() / "drapolix.plist";
    const auto kept = sandbox() / "kept-name";
    // Making the link needs an existing file, so this also relies on the earlier calls having
    // written the settings to disk.
    std::filesystem::create_hard_link(file, kept);
    relaunch();
    accounttest::signInAs("u2");
    EXPECT_FALSE(GlobalConfig::isFirshShowIntroViewOfClass("HomeOfMensVC"));
    // Both names still lead to the same file only if nothing since the link was made has replaced
    // it, the sign-in and the check included.
    EXPECT_TRUE(std::filesystem::equivalent(file, kept));
}

// ---- Device and version information

using GlobalConfigDeviceTest = testing::SandboxTest;

TEST_F(GlobalConfigDeviceTest, VersionsComeFromSettingsAndTheDevice) {
    EXPECT_EQ(GlobalConfig::appVersion(), "1.0.0");
    sys::Config::shared().setForTesting("app_version", "2.3.1");
    EXPECT_EQ(GlobalConfig::appVersion(), "2.3.1");
    sys::Config::shared().setForTesting("bundle_identifier", "com.example.app");
    EXPECT_EQ(GlobalConfig::bundleIdentifier(), "com.example.app");

    struct Build {
        std::string text;
        double value;
    };
    // The build text is read as a leading number: " 3.5b" skips the space and stops at the letter,
    // giving 3.5, while "b3" has no leading number and gives 0. "inf" must give 0 too, although
    // the C library's strtod would accept it as infinity.
    for (const Build& b : {Build{"12", 12}, Build{" 3.5b", 3.5}, Build{"b3", 0}, Build{"", 0},
                           Build{"-2", -2}, Build{"inf", 0}}) {
        sys::Config::shared().setForTesting("app_build", b.text);
        EXPECT_DOUBLE_EQ(GlobalConfig::appBulidVersion(), b.value) << b.text;
    }

    struct System {
        std::string version;
        bool atLeast7;
    };
    // The row "10.0" guards against comparing versions as text, where "10.0" would sort before
    // "7.0". An empty version counts as older than 7.
    for (const System& s : {System{"7.0", true}, System{"8.1.2", true}, System{"10.0", true},
                            System{"6.1.6", false}, System{"", false}}) {
        // The setting decides, whatever kernel the machine runs.
        sys::Config::shared().setForTesting("system_version", s.version);
        // If the kernel release were used, 5.10.0 would count as older than 7 and the rows that
        // expect true would fail.
        sys::Application::shared().adoptMachineIdentity({"5.10.0", "x86_64"});
        EXPECT_EQ(GlobalConfig::systemVersion(), s.version);
        EXPECT_EQ(GlobalConfig::versionIsIOS7(), s.atLeast7) << s.version;
    }
}

TEST_F(GlobalConfigDeviceTest, DeviceNamesFromTheModelAndTheHardware) {
    struct Case {
        std::string machine, name;
    };
    // Known hardware identifiers are matched as whole texts. One without an entry, such as
    // "iPhone8,1", comes back unchanged, and so does "iPhone7,2 " because of its trailing space.
    for (const Case& c :
         {Case{"iPhone7,2", "iPhone6(A1549/A1586)"}, Case{"iPhone3,2", "iPhone4(A1332)"},
          Case{"iPad2,4", "iPad2(A1395+New Chip)"}, Case{"x86_64", "iPhoneSimulator"},
          Case{"i386", "iPhoneSimulator"}, Case{"iPhone8,1", "iPhone8,1"},
          Case{"iPhone7,2 ", "iPhone7,2 "}}) {
        sys::Application::shared().setDeviceMachineForTesting(c.machine);
        EXPECT_EQ(GlobalConfig::currentDeviceModel(), c.name);
    }

    struct Model {
        std::string model;
        bool iPod, iPad;
    };
    // The model is compared as a whole, not by prefix, so "iPad mini" does not count as an iPad.
    for (const Model& m : {Model{"iPhone", false, false}, Model{"iPod touch", true, false},
                           Model{"iPad", false, true}, Model{"iPad mini", false, false}}) {
        sys::Application::shared().setDeviceModelForTesting(m.model);
        EXPECT_EQ(GlobalConfig::deviceType(), m.model);
        EXPECT_EQ(GlobalConfig::isIPodTouch(), m.iPod) << m.model;
        EXPECT_EQ(GlobalConfig::isIpad(), m.iPad) << m.model;
    }
}

TEST_F(GlobalConfigDeviceTest, HandOffsOpenOnlyValidUrls) {
    auto& app = sys::Application::shared();
    GlobalConfig::openUrl("http://127.0.0.1/a?b=1");
    // An address with a space and an empty one are dropped, and so is the call below, whose number
    // contains a space. None of them leaves an entry in the list.
    GlobalConfig::openUrl("http://127.0.0.1/a b");
    GlobalConfig::openUrl("");
    GlobalConfig::makeCall("100 86");
    GlobalConfig::sendSms("10086");
    // The arguments are receiver, copy receiver, subject and body. Subject and body are
    // percent-encoded as UTF-8: the space becomes %20 and each of the two Chinese characters
    // becomes three encoded bytes.
    GlobalConfig::sendEmail("a@b.com", "c@d.com", "hi there", "正文");
    EXPECT_EQ(app.openedURLs(),
              (std::vector<std::string>{
                  "http://127.0.0.1/a?b=1", "sms:10086",
                  "mailto:a@b.com?cc=c@d.com&subject=hi%20there&body=%E6%AD%A3%E6%96%87"}));

    GlobalConfig::paste("复制的文字");
    EXPECT_EQ(sys::Pasteboard::general().string(), "复制的文字");
}

// ---- Dates, patterns, file names

class GlobalConfigDateTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Formatted and parsed times depend on the device's zone and locale, so both are fixed.
        // Shanghai is eight hours ahead of UTC, which all expected texts below include.
        DeviceLocale::sharedInstance().setTimeZoneId("Asia/Shanghai");
        DeviceLocale::sharedInstance().setLocaleId("zh_CN");
    }
};

TEST_F(GlobalConfigDateTest, FormatsTimestampsAndDates) {
    struct Case {
        sys::Value timestamp;
        std::optional<std::string> format;
        std::string text;
    };
    // Without a format the default is "yyyy.MM.dd HH:mm:ss". 1700000000 is 22:13:20 UTC on 14
    // November 2023, hence 06:13:20 on the 15th. Texts are read by their leading number, so "
    // 1700000000abc" works as well. Null and "later" count as 0, which is 08:00 on 1 January 1970
    // in Shanghai.
    const Case cases[] = {
        {"1700000000", std::nullopt, "2023.11.15 06:13:20"},
        {1700000000, std::nullopt, "2023.11.15 06:13:20"},
        {1700000000.9, "yyyy-MM-dd", "2023-11-15"},
        {" 1700000000abc", "HH:mm", "06:13"},
        {sys::Value::null(), std::nullopt, "1970.01.01 08:00:00"},
        {"later", std::nullopt, "1970.01.01 08:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlobalConfig::dateFormater(c.timestamp, c.format), c.text)
            << c.timestamp.description();
    }
    EXPECT_EQ(GlobalConfig::date(sys::Date{1700000000}), "2023.11.15 06:13:20");
    EXPECT_EQ(GlobalConfig::date(sys::Date{1700000000}, "M月d日"), "11月15日");
}

TEST_F(GlobalConfigDateTest, ParsesDatesOrGivesZero) {
    EXPECT_DOUBLE_EQ(GlobalConfig::datetoTimeStamp("2023-11-15 06:13:20"), 1700000000);
    // The default pattern for parsing uses dashes, whereas the default for formatting uses dots.
    // Text made by date() therefore needs its format passed in, as the next check does.
    EXPECT_DOUBLE_EQ(GlobalConfig::datetoTimeStamp("2023.11.15 06:13:20"), 0);
    EXPECT_DOUBLE_EQ(GlobalConfig::datetoTimeStamp("2023.11.15 06:13:20", "yyyy.MM.dd HH:mm:ss"),
                     1700000000);
    // Failure gives 0, which is also the timestamp of 1 January 1970 at midnight UTC, so a caller
    // cannot tell that moment from unreadable text.
    EXPECT_DOUBLE_EQ(GlobalConfig::datetoTimeStamp("not a date"), 0);
}

TEST_F(GlobalConfigDateTest, ComparesTimestampsWithNow) {
    // The clock is fixed so that the equal case can be hit exactly. The result is -1 for a past
    // timestamp, 0 for the same second and 1 for a future one.
    clock().setDate(sys::Date{1800000000});
    EXPECT_EQ(GlobalConfig::dateCompareWithCurrentDate("1799999999"), -1);
    EXPECT_EQ(GlobalConfig::dateCompareWithCurrentDate(1800000000), 0);
    EXPECT_EQ(GlobalConfig::dateCompareWithCurrentDate("1800000001"), 1);
}

TEST(GlobalConfigPatternTest, WholeTextPatterns) {
    struct Case {
        bool (*check)(std::string_view);
        std::string text;
        bool valid;
    };
    // isValidateUrl takes a sys::Value, so this wrapper gives it the signature of the others. It
    // captures nothing, which is what lets it convert to the plain function pointer in Case.
    const auto url = [](std::string_view text) {
        return GlobalConfig::isValidateUrl(sys::Value(text));
    };
    // A mobile number is eleven digits, optionally preceded by 86, 17951 or 0, but not by +86; the
    // starts 154 and 128 are refused. In an e-mail address, a last part of one letter or of six is
    // refused. A car number here is one Latin letter followed by five more characters, so five or
    // seven in total fail. Surrounding spaces are not trimmed, as the URL and e-mail rows show.
    const Case cases[] = {
        {url, "http://img.example.com/a.jpg?w=1", true},
        {url, "https://img.example.com/a.jpg", true},
        {url, "http://img.example.com/a b.jpg", false},
        {url, "ftp://example.com", false},
        {url, " http://example.com", false},
        {url, "", false},
        {GlobalConfig::isValidateMobile, "13812345678", true},
        {GlobalConfig::isValidateMobile, "14712345678", true},
        {GlobalConfig::isValidateMobile, "17712345678", true},
        {GlobalConfig::isValidateMobile, "8615912345678", true},
        {GlobalConfig::isValidateMobile, "1795118912345678", true},
        {GlobalConfig::isValidateMobile, "013812345678", true},
        {GlobalConfig::isValidateMobile, "15412345678", false},
        {GlobalConfig::isValidateMobile, "12812345678", false},
        {GlobalConfig::isValidateMobile, "1381234567", false},
        {GlobalConfig::isValidateMobile, "138123456789", false},
        {GlobalConfig::isValidateMobile, "+8613812345678", false},
        {GlobalConfig::isValidateEmail, "li.na_1%x+y@mail-1.example.com", true},
        {GlobalConfig::isValidateEmail, "a@example.c", false},
        {GlobalConfig::isValidateEmail, "a@example.museum", false},
        {GlobalConfig::isValidateEmail, "a@b.com ", false},
        {GlobalConfig::isValidateEmail, "a.example.com", false},
        {GlobalConfig::isValidateCarNo, "A12345", true},
        {GlobalConfig::isValidateCarNo, "a_b3C4", true},
        {GlobalConfig::isValidateCarNo, "112345", false},
        {GlobalConfig::isValidateCarNo, "A1234", false},
        {GlobalConfig::isValidateCarNo, "A123456", false},
        {GlobalConfig::isValidateCarNo, "京A1234", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.check(c.text), c.valid) << c.text;
    // Values that are not texts are refused rather than converted; these two go in directly
    // because the wrapper can only pass texts.
    EXPECT_FALSE(GlobalConfig::isValidateUrl(5));
    EXPECT_FALSE(GlobalConfig::isValidateUrl(sys::Value()));
}

TEST(GlobalConfigFileNameTest, RecordFileNameIsTheMd5OfDateAndUser) {
    constexpr const char* kMd5OfAbc = "900150983CD24FB0D6963F7D28E17F72";
    // Date and user are joined without a separator, so both this call and the next hash "abc". The
    // digest is written in upper-case hexadecimal.
    EXPECT_EQ(GlobalConfig::recordFileNameWithDate("ab", "c"), kMd5OfAbc);
    EXPECT_EQ(GlobalConfig::recordFileNameWithDate("abc", ""), kMd5OfAbc);
    // An empty date gives no name at all, whereas an empty user is accepted.
    EXPECT_EQ(GlobalConfig::recordFileNameWithDate("", "c"), std::nullopt);
}

TEST_F(GlobalConfigDeviceTest, DocumentPathsAndStretchedImages) {
    EXPECT_EQ(GlobalConfig::getDocumentPath("a.plist"),
              (sys::Paths::documents() / "a.plist").string());

    const auto red = sys::Image::blank({2, 2}, 2, sys::Color::rgba(1, 0, 0));
    // Going from 2 by 2 to 3 by 5 stretches width and height by different factors, 1.5 and 2.5:
    // the target size wins over the aspect ratio.
    const auto scaled = GlobalConfig::imageWithImageSimple(*red, {3, 5});
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), (sys::Size{3, 5}));
    EXPECT_DOUBLE_EQ(scaled->scale(), 1);
    ASSERT_EQ(scaled->pixels().width, 3);
    // Reads the last pixel of the 3 by 5 result to show that the picture reaches the far corner.
    // The four bytes are red, green, blue and alpha.
    const std::uint8_t* corner = scaled->pixels().at(2, 4);
    EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2], corner[3]}),
              (std::vector<int>{255, 0, 0, 255}));
}

// ---- Factories and screens

class FactoryProbe : public sys::Object {};

TEST(GlobalConfigFactoryTest, ViewControllerByRegisteredClassName) {
    sys::ClassRegistry::registerClass<FactoryProbe>("FactoryProbe", "");
    const auto made = GlobalConfig::viewController("FactoryProbe");
    ASSERT_TRUE(std::dynamic_pointer_cast<FactoryProbe>(made));
    // Each call builds a new object. The first one is still held in made, so the second cannot
    // have been given the same address.
    EXPECT_NE(GlobalConfig::viewController("FactoryProbe"), made);
    EXPECT_EQ(GlobalConfig::viewController("NoSuchVC"), nullptr);
    EXPECT_EQ(GlobalConfig::viewController(""), nullptr);
}

TEST_F(GlobalConfigDeviceTest, FactoriesBuildTheirViews) {
    const auto label = GlobalConfig::createLabelWithFrame({1, 2, 100, 20}, "衣橱", 13,
                                                          sys::Color::rgb255(9, 9, 9));
    EXPECT_EQ(label->frame(), (sys::Rect{1, 2, 100, 20}));
    EXPECT_EQ(label->text(), "衣橱");
    EXPECT_EQ(label->font(), sys::Font::system(13));
    EXPECT_EQ(label->textColor(), sys::Color::rgb255(9, 9, 9));
    EXPECT_EQ(label->textAlignment(), sys::TextAlignment::Center);
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_EQ(label->backgroundColor(), sys::Color::clear());

    // The owner stands for the target of the button's action. Once it is released the action must
    // no longer run, so the second tap leaves the count at 1.
    auto owner = std::make_shared<int>(0);
    int taps = 0;
    const auto button = GlobalConfig::createButtonWithFrame({0, 0, 80, 30}, "", "添加", owner,
                                                            [&taps](sys::Control&) { ++taps; });
    EXPECT_EQ(button->buttonType(), sys::ButtonType::Custom);
    EXPECT_EQ(button->title(), "添加");
    EXPECT_EQ(button->titleColor(), sys::Color::black());
    EXPECT_EQ(button->titleLabel()->font(), sys::Font::system(14));
    button->sendActions(sys::ControlEvent::TouchUpInside);
    owner.reset();
    button->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(taps, 1);

    const auto field = GlobalConfig::createTextFieldWithFrame({0, 0, 200, 40}, "名称");
    EXPECT_EQ(field->placeholder(), "名称");
    EXPECT_EQ(field->borderStyle(), sys::TextBorderStyle::RoundedRect);
    // The left view is an empty margin 5 points wide and as tall as the field, 40 here. It must
    // always be shown, or the text would lose its margin in some editing states.
    GlobalConfig::textFieldAddLeftView(field);
    ASSERT_TRUE(field->leftView());
    EXPECT_EQ(field->leftView()->frame().size, (sys::Size{5, 40}));
    EXPECT_EQ(field->leftViewMode(), sys::TextFieldViewMode::Always);
    // Passing false selects the right side, and 12 is the width of the margin there.
    GlobalConfig::textField(field, false, 12);
    ASSERT_TRUE(field->rightView());
    EXPECT_EQ(field->rightView()->frame().size, (sys::Size{12, 40}));
    EXPECT_EQ(field->rightViewMode(), sys::TextFieldViewMode::Always);

    const auto plain = GlobalConfig::createViewWithFrame({0, 0, 10, 10});
    // The helper accepts a view of any kind but acts only on text fields; a plain view stays
    // without subviews.
    GlobalConfig::textFieldAddLeftView(plain);
    EXPECT_TRUE(plain->subviews().empty());
    EXPECT_EQ(plain->backgroundColor(), sys::Color::clear());
}

TEST_F(GlobalConfigDeviceTest, TransitionPushAndPop) {
    const auto root = std::make_shared<sys::ViewController>();
    const auto next = std::make_shared<sys::ViewController>();
    const auto navigation = std::make_shared<sys::NavigationController>(root);
    // Looks the animation up afresh each time, because the second push call replaces the one
    // stored under this key. It gives null if there is none or it is not a transition.
    const auto transition = [&] {
        return std::dynamic_pointer_cast<sys::Transition>(
            navigation->view()->animationForKey("animation"));
    };

    // The codes 2 and 3 select "moveIn" and "fromTop", and a duration of 0 stands for the default
    // of one second.
    GlobalConfig::push(true, next, navigation, 2, 3, 0);
    ASSERT_TRUE(transition());
    EXPECT_EQ(transition()->type(), "moveIn");
    EXPECT_EQ(transition()->subtype(), "fromTop");
    EXPECT_DOUBLE_EQ(transition()->duration(), 1);
    EXPECT_EQ(navigation->topViewController(), next);

    // With false the same function pops, so no next controller is needed. The code 9 matches no
    // type or subtype, which leaves the transition's own defaults, while the duration 0.3 is used
    // as given.
    GlobalConfig::push(false, nullptr, navigation, 9, 9, 0.3);
    ASSERT_TRUE(transition());
    EXPECT_EQ(transition()->type(), sys::Transition().type());
    EXPECT_EQ(transition()->subtype(), "");
    EXPECT_DOUBLE_EQ(transition()->duration(), 0.3);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(GlobalConfigScreenTest, FormHelpersMoveFocusAndInsetForTheKeyboard) {
    std::vector<std::shared_ptr<sys::TextField>> fields;
    for (int i = 0; i < 3; ++i) {
        fields.push_back(std::make_shared<sys::TextField>(sys::Rect{0, 40.0 * i, 200, 30}));
        window_->addSubview(fields.back());
    }
    // With no field focused the helper does nothing. Otherwise focus goes to the next field in the
    // order of the list, and from the last one it is given up.
    GlobalConfig::textFieldReturnKeyWithArray(fields);
    EXPECT_EQ(sys::Responder::currentFirstResponder(), nullptr);
    fields[1]->becomeFirstResponder();
    GlobalConfig::textFieldReturnKeyWithArray(fields);
    EXPECT_TRUE(fields[2]->isFirstResponder());
    GlobalConfig::textFieldReturnKeyWithArray(fields);
    EXPECT_EQ(sys::Responder::currentFirstResponder(), nullptr);

    sys::ScrollView scrollView(sys::Rect{0, 0, 320, 568});
    // The keyboard's rectangle starts at 352 and is 216 high, ending at the scroll view's bottom
    // edge of 568. Only the height is used for the bottom inset.
    const sys::Notification shown{
        sys::kKeyboardWillShowNotification, nullptr,
        sys::Value::dictionary(
            {{sys::kKeyboardFrameBeginUserInfoKey, sys::Keyboard::rectValue({0, 352, 320, 216})}})};
    GlobalConfig::keyBoardDidShow(shown, scrollView);
    EXPECT_EQ(scrollView.contentInset(), (sys::EdgeInsets{0, 0, 216, 0}));
    EXPECT_EQ(scrollView.scrollIndicatorInsets(), (sys::EdgeInsets{0, 0, 216, 0}));
    // Hiding needs nothing from the notification, so an empty one is enough. Content and indicator
    // insets both go back to zero.
    GlobalConfig::keyBoardDidDisapper({}, scrollView);
    EXPECT_EQ(scrollView.contentInset(), sys::EdgeInsets{});
    EXPECT_EQ(scrollView.scrollIndicatorInsets(), sys::EdgeInsets{});
}

}  // namespace
