/*
 * Drives the sign-in screen through its fields and buttons against a scripted service, and checks
 * toasts, sent requests, the stored number and the countdown. Each test opens a screen whose login
 * callback appends to results, which shows whether the user was routed on. Replies arrive
 * asynchronously, so tests wait for a visible effect before asserting, while the countdown moves
 * only as the test advances the clock.
 */
#include "account/PhoneLoginVC.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "account/AccountTestSupport.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Keyboard.h"
#include "shell/XAuthSign.h"

namespace {

constexpr const char* kNewUser =
    R"({"errCode": 200, "data": {"uid": "3001", "token": "t-3001", "isFirst": "1"}})";

class PhoneLoginTest : public accounttest::AccountScreenTest {
protected:
    // Both endpoints succeed by default; a test that needs a refusal or a lost connection
    // overrides its endpoint afterwards.
    void SetUp() override {
        AccountScreenTest::SetUp();
        launch();
        service.reply("POST", "/api/user/code", R"({"errCode": 200, "errMsg": ""})");
        service.reply("POST", "/api/user/mobile_login", kNewUser);
    }

    std::shared_ptr<PhoneLoginVC> open() {
        auto screen = sys::Object::make<PhoneLoginVC>();
        // The callback captures the fixture and not the screen, so a result can still be recorded
        // once the screen is gone. A missing user is recorded as an empty uid.
        screen->setLoginCallBack([this](bool success, bool flag, std::optional<std::string> message,
                                        std::shared_ptr<UserInfo> user) {
            results.push_back({success, flag, message, user ? user->userID() : ""});
        });
        push(screen);
        return screen;
    }

    // Sets the text directly, without going through typing, then fires the same handler a tap
    // would.
    void askForCode(PhoneLoginVC& screen, const std::string& number) {
        screen.phoneField()->setText(number);
        screen.authCodeBtn()->sendActions(sys::ControlEvent::TouchUpInside);
    }

    struct Result {
        bool success;
        bool flag;
        std::optional<std::string> message;
        std::string uid;
    };
    std::vector<Result> results;
};

// The case with a leading space shows that the check itself does not trim; the screen does that
// beforehand. The others vary the length, the first digit and the characters.
TEST(PhoneNumberTest, OneFollowedByExactlyTenDigits) {
    struct Case {
        const char* number;
        bool valid;
    };
    for (const Case& c :
         {Case{"13800000001", true}, Case{"10000000000", true}, Case{"19912345678", true},
          Case{"1380000000", false}, Case{"138000000012", false}, Case{"+8613800000001", false},
          Case{"23800000001", false}, Case{"1380000000a", false}, Case{" 13800000001", false},
          Case{"", false}}) {
        EXPECT_EQ(PhoneLoginVC::checkPhoneNumber(c.number), c.valid) << c.number;
    }
}

TEST_F(PhoneLoginTest, CodeIsAskedForTheTrimmedNumberAndCountsSixtySecondsDown) {
    const auto screen = open();
    // Seven digits fail the check, so the toast appears and no request goes out.
    askForCode(*screen, "1380000");
    EXPECT_EQ(toasts(), std::vector<std::string>{PhoneLoginVC::kWrongNumber});
    EXPECT_TRUE(service.requests("POST", "/api/user/code").empty());

    // Lets the first toast go, since the later comparison expects the new one alone.
    clock().advance(2);
    askForCode(*screen, " \t13800000001  ");
    ASSERT_TRUE(waitFor([&] { return screen->isCounting(); }));
    const auto request = lastRequest("POST", "/api/user/code");
    EXPECT_EQ(request.formValue("mobile"), "13800000001");
    // The screen signs {"mobile"} itself; the engine then signs everything, that "s" included.
    sys::Dictionary inner{{"mobile", "13800000001"}};
    XAuthSign::encryptionWithValueParams(inner);
    sys::Dictionary outer;
    // The form holds the engine's final "s". Putting the screen's own signature back in its place
    // rebuilds what the engine signed, so signing the copy again must give the value that was
    // sent.
    for (const auto& [key, value] : request.form)
        outer.set(key, key == "s" ? inner["s"] : sys::Value(value));
    EXPECT_EQ(XAuthSign::encryptionWithValueParams(outer)["s"].asString(), request.formValue("s"));

    EXPECT_EQ(toasts(), std::vector<std::string>{PhoneLoginVC::kCodeSent});
    EXPECT_EQ(screen->authCodeBtn()->title(), "59秒") << "the first tick runs at once";
    EXPECT_FALSE(screen->authCodeBtn()->isUserInteractionEnabled());
    // The title starts at 59, so 59 more ticks bring it to 0 with the timer still alive. The tick
    // in the next second finds 0 and resets the button.
    clock().advance(59);
    EXPECT_EQ(screen->authCodeBtn()->title(), "0秒");
    EXPECT_TRUE(screen->isCounting());
    clock().advance(1);
    EXPECT_FALSE(screen->isCounting());
    EXPECT_EQ(screen->authCodeBtn()->title(), PhoneLoginVC::kCodeTitle);
    EXPECT_TRUE(screen->authCodeBtn()->isUserInteractionEnabled());
}

TEST_F(PhoneLoginTest, RefusedOrLostCodeRequestsLeaveTheButtonReady) {
    const auto screen = open();
    // Replaces the success reply from SetUp. The refusal's errMsg must reach the toast unchanged,
    // whereas the dropped connection below has no service text and gets the fixed message.
    service.reply("POST", "/api/user/code", R"({"errCode": 400, "errMsg": "请求太频繁"})");
    askForCode(*screen, "13800000001");
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{"请求太频繁"});
    EXPECT_FALSE(screen->isCounting());

    clock().advance(2);
    service.dropConnection("POST", "/api/user/code");
    askForCode(*screen, "13800000001");
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{PhoneLoginVC::kCodeFailed});
    EXPECT_FALSE(screen->isCounting());
}

TEST_F(PhoneLoginTest, LeavingDuringTheCountShowsTheReadyButtonOnReturn) {
    const auto screen = open();
    askForCode(*screen, "13800000001");
    ASSERT_TRUE(waitFor([&] { return screen->isCounting(); }));
    // Covering the screen triggers viewWillDisappear, which cancels the countdown; popping then
    // brings the same screen back.
    push(sys::Object::make<TNBaseViewController>());
    navigator()->popViewControllerAnimated(false);
    loop().runUntilIdle();
    EXPECT_FALSE(screen->isCounting());
    EXPECT_EQ(screen->authCodeBtn()->title(), PhoneLoginVC::kCodeTitle);
}

TEST_F(PhoneLoginTest, LoginRemembersTheNumberAndHandsTheUserOn) {
    const auto screen = open();
    // Held by reference, so the check at the end reads the count after the login and not the one
    // from now.
    const int& logins = count(UserCenterLoginNotification);
    screen->phoneField()->setText("13800000001");
    screen->loginButton()->sendActions(sys::ControlEvent::TouchUpInside);
    // The number is valid but the code is empty, so the tap stops at the second check.
    EXPECT_EQ(toasts(), std::vector<std::string>{PhoneLoginVC::kNoCode});

    clock().advance(2);
    screen->authCodeField()->setText(" 123456 ");
    screen->loginButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(waitFor([&] { return !results.empty(); }));
    const auto request = lastRequest("POST", "/api/user/mobile_login");
    EXPECT_EQ(request.formValue("code"), " 123456 ") << "the code goes as typed";
    EXPECT_EQ(request.formValue("mobile"), "13800000001");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success);
    EXPECT_FALSE(results[0].flag);
    EXPECT_EQ(results[0].message, std::nullopt);
    EXPECT_EQ(results[0].uid, "3001");
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(UserCenter::currentUserID(), "3001");
    EXPECT_TRUE(std::filesystem::exists(sys::Paths::library() / "currentLoginUser"));
    EXPECT_EQ(sys::UserDefaults::standard().stringForKey(PhoneLoginVC::kPhoneKey), "13800000001");
    // A second screen is opened because the remembered number is read while the view is being
    // built.
    EXPECT_EQ(open()->phoneField()->text(), "13800000001") << "prefilled next time";
}

TEST_F(PhoneLoginTest, ALoginAnsweredAfterTheManLeftStillKeepsTheNumberAndRoutesHim) {
    auto screen = open();
    screen->phoneField()->setText("13800000001");
    screen->authCodeField()->setText("123456");
    // Holds the answer back, so that the screen can be left while the login is still pending.
    service.hold("POST", "/api/user/mobile_login");
    screen->loginButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(waitFor([&] { return service.waiting("POST", "/api/user/mobile_login") == 1; }));
    navigator()->popViewControllerAnimated(false);
    // Drops the test's own reference, so nothing here keeps the screen alive when the answer
    // comes.
    screen.reset();
    settle();
    service.release("POST", "/api/user/mobile_login");
    ASSERT_TRUE(waitFor([&] { return !results.empty(); })) << "signed in: he is routed on";
    EXPECT_TRUE(results[0].success);
    EXPECT_EQ(results[0].uid, "3001");
    EXPECT_EQ(sys::UserDefaults::standard().stringForKey(PhoneLoginVC::kPhoneKey), "13800000001");
}

TEST_F(PhoneLoginTest, TheNumberFieldTakesEveryChangeButALineFeed) {
    // Stored before opening, because the field is prefilled during layout.
    sys::UserDefaults::standard().setObject(sys::Value("13900000009"), PhoneLoginVC::kPhoneKey);
    const auto screen = open();
    const auto field = screen->phoneField();
    auto& app = sys::Application::shared();
    // The touch needs window coordinates, hence the conversion from the field's own bounds.
    const sys::Rect onScreen = field->convertRect(field->bounds(), nullptr);
    app.touchDown({onScreen.midX(), onScreen.midY()});
    app.touchUp({onScreen.midX(), onScreen.midY()});
    ASSERT_TRUE(field->isFirstResponder());

    app.insertText("5");  // typed after the remembered number
    EXPECT_EQ(field->text(), "139000000095");
    struct Case {
        sys::TextRange range;
        const char* replacement;
        bool taken;
    };
    // Ranges are start and length: {0, 12} covers the whole twelve-character text and {12, 0}
    // appends to it. Even fifteen digits are accepted, as the format is checked only when a button
    // is tapped.
    for (const Case& c : {
             Case{{0, 12}, " 13800000001 ", true},
             Case{{0, 12}, "123456789012345", true},
             Case{{12, 0}, "+86", true},
             Case{{0, 1}, "", true},
             Case{{0, 0}, "\n", false},
         }) {
        // This only asks the delegate whether a change is allowed and applies nothing, which is
        // why the text is the same afterwards.
        EXPECT_EQ(screen->textFieldShouldChangeCharactersInRange(*field, c.range, c.replacement),
                  c.taken)
            << c.replacement;
    }
    EXPECT_FALSE(field->isFirstResponder()) << "a lone line feed ends editing";
    EXPECT_EQ(field->text(), "139000000095");
    // The buttons' check refuses what is not a mobile number; nothing is sent.
    screen->authCodeField()->setText("123456");
    screen->loginButton()->sendActions(sys::ControlEvent::TouchUpInside);
    screen->authCodeBtn()->sendActions(sys::ControlEvent::TouchUpInside);
    // One toast for each button: the number is checked first in both handlers, so the filled-in
    // code makes no difference.
    EXPECT_EQ(toasts(),
              (std::vector<std::string>{PhoneLoginVC::kWrongNumber, PhoneLoginVC::kWrongNumber}));
    // Gives a request sent by mistake time to reach the service before the lists are checked for
    // being empty.
    settle();
    EXPECT_TRUE(service.requests("POST", "/api/user/mobile_login").empty());
    EXPECT_TRUE(service.requests("POST", "/api/user/code").empty());
}

TEST_F(PhoneLoginTest, RefusedLoginShowsTheServiceTextAndKeepsTheOldNumber) {
    sys::UserDefaults::standard().setObject(sys::Value("13900000009"), PhoneLoginVC::kPhoneKey);
    const auto screen = open();
    EXPECT_EQ(screen->phoneField()->text(), "13900000009");
    service.reply("POST", "/api/user/mobile_login",
                  R"({"errCode": 400, "errMsg": "验证码错误或已过期"})");
    screen->phoneField()->setText("13800000001");
    screen->authCodeField()->setText("000000");
    screen->loginButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
    EXPECT_EQ(toasts(), std::vector<std::string>{"验证码错误或已过期"});
    // A failed login returns before both saving and routing, so the callback is never called and
    // the old number stays in user defaults.
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(UserCenter::hasLogin());
    EXPECT_EQ(sys::UserDefaults::standard().stringForKey(PhoneLoginVC::kPhoneKey), "13900000009");
}

TEST_F(PhoneLoginTest, PanelRidesOnTheKeyboard) {
    const auto screen = open();
    const double height = screen->view()->bounds().height();
    EXPECT_EQ(screen->loginView()->frame().maxY(), height);
    screen->phoneField()->becomeFirstResponder();
    // The panel moves in an animation, so its frame is measured only after things have settled.
    settle();
    EXPECT_EQ(screen->loginView()->frame().maxY(), height - sys::Keyboard::kHeight);
    // Unlike a direct question to the delegate, this goes through the field's input path. The line
    // feed is refused as text, so the field stays empty while editing ends and the panel drops
    // back.
    screen->phoneField()->insertText("\n");
    settle();
    EXPECT_FALSE(screen->phoneField()->isFirstResponder()) << "a line feed closes the keyboard";
    EXPECT_EQ(screen->phoneField()->text(), "");
    EXPECT_EQ(screen->loginView()->frame().maxY(), height);
}

}  // namespace
