/*
 * Drives the login screen in the launched app on a controllable clock, and follows a WeChat
 * sign-in through to the routed home. The base fixture keeps the launched screen; the derived one
 * puts a fake service in place of WeChat's web API. A WeChat login is a chain: a state goes out,
 * the answer is matched by it, the code is exchanged, the profile is read and the app's service
 * signs the user in. The tests break this chain at several links and check the callback, the HUD
 * and the signed-in user.
 */
#include "account/LoginVC.h"

#include <gtest/gtest.h>

#include "account/AccountTestSupport.h"
#include "account/PhoneLoginVC.h"
#include "account/SessionCases.h"
#include "homes/GoddessHomeVC.h"
#include "homes/HomeOfMensVC.h"
#include "platform/foundation/Log.h"
#include "platform/kits/WeChatKit.h"
#include "platform/uikit/ProgressHUD.h"
#include "shell/AppKeys.h"
#include "shell/XAuthSign.h"

namespace {

class LoginScreenTest : public accounttest::AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        // Set before the launch, because the screen decides whether to show the WeChat button
        // while it loads.
        sys::Config::shared().setForTesting("wechat_app_secret", "s3cr3t");
        launch();
        login = std::dynamic_pointer_cast<LoginVC>(navigator()->viewControllers().front());
        ASSERT_TRUE(login);
    }

    bool shows(const std::shared_ptr<sys::View>& page) const {
        return page->superview() == login->view();
    }
    // Whether the page lies directly below the sign-in panel.
    bool belowPanel(const std::shared_ptr<sys::View>& page) const {
        const auto& views = login->view()->subviews();
        const auto panel = std::find(views.begin(), views.end(), login->loginView);
        // The first condition keeps panel - 1 valid when the panel is the lowest view. Later
        // subviews lie on top, so the view just before the panel is the one directly beneath it.
        return panel != views.begin() && *(panel - 1) == page;
    }

    std::shared_ptr<LoginVC> login;
};

// The clock reads 2.99, 3.01, 4.49, 4.52, 5.02, 6.32, 7.37 and 8.37 s in turn, so that page
// changes are checked from both sides of their moment. The steps add up: changing one shifts all
// the checks after it.
TEST_F(LoginScreenTest, IntroductionPlaysItsThreePagesOnTheClock) {
    EXPECT_TRUE(login->hideNavigationBar());
    EXPECT_TRUE(belowPanel(login->firstView));
    EXPECT_TRUE(login->avartView->isHidden());
    EXPECT_TRUE(login->secondTextView->isHidden());
    EXPECT_FALSE(login->wechatButton->isHidden()) << "WeChat is installed";
    // A property takes the end value of its animation as soon as that starts, so alpha reads 1 at
    // time zero while the picture is still fading in.
    EXPECT_EQ(login->firstTextView->alpha(), 1) << "fading in to 1 over the first second";

    clock().advance(2.99);
    EXPECT_FALSE(shows(login->secondView));
    clock().advance(0.02);
    EXPECT_TRUE(belowPanel(login->secondView)) << "page 2 at 3.0 s";
    EXPECT_FALSE(login->avartView->isHidden());
    EXPECT_FALSE(login->secondClothingView->isHidden());
    // In the unit coordinates of the layer (0, 1) is the bottom left corner, so a transform of the
    // page now turns about that corner instead of its centre.
    EXPECT_EQ(login->firstView->layer().anchorPoint, (sys::Point{0, 1}));

    clock().advance(1.48);
    EXPECT_TRUE(shows(login->firstView));
    clock().advance(0.03);
    EXPECT_FALSE(shows(login->firstView)) << "page 1 leaves at 4.5 s";
    EXPECT_TRUE(belowPanel(login->thirdView));
    EXPECT_EQ(login->jobView->frame().width(), 0) << "the card starts collapsed";
    EXPECT_EQ(login->thirdUpLineView->frame().height(), 0);

    clock().advance(0.5);
    EXPECT_FALSE(shows(login->secondView)) << "page 2 leaves at 5.0 s";
    EXPECT_EQ(login->loginView->backgroundColor(), sys::Color::clear());
    EXPECT_EQ(login->secondClothingView->alpha(), 0);
    EXPECT_FALSE(login->secondClothingView->isHidden()) << "only faded, never hidden";

    clock().advance(1.3);  // 6.3 s: the rows are back
    loop().runUntilIdle();
    EXPECT_GT(login->jobView->frame().width(), 0);
    EXPECT_EQ(login->thirdTextView->frame().width(), 0);
    clock().advance(1.05);  // 7.35 s: the closing text grows
    EXPECT_GT(login->thirdTextView->frame().width(), 0);
    clock().advance(1);
    EXPECT_GT(login->thirdTextArrowView->frame().height(), 0);
    EXPECT_EQ(login->secondTextView->alpha(), 0);
    EXPECT_TRUE(shows(login->thirdView));
}

TEST_F(LoginScreenTest, PhoneButtonOpensThePhoneLoginWithTheRoutingBlock) {
    const auto phone = login->loginView->findByText("手机号登录");
    ASSERT_TRUE(phone);
    std::static_pointer_cast<sys::Button>(phone)->sendActions(sys::ControlEvent::TouchUpInside);
    settle();
    const auto screen = std::dynamic_pointer_cast<PhoneLoginVC>(topScreen());
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->loginCallBack());
}

TEST_F(LoginScreenTest, RoutingByOnboardingAndGender) {
    struct Case {
        const char* user;
        const char* screen;  // the root of the new stack, or the pushed screen
    };
    // Only sex 1 leads to HomeOfMensVC; 0, 2 and a missing value give GoddessHomeVC. isFirst is
    // "0" throughout, which takes these users past the basic profile step.
    for (const Case& c : {
             Case{R"({"uid": "1", "sex": 1, "isFirst": "0"})", "HomeOfMensVC"},
             Case{R"({"uid": "2", "sex": 0, "isFirst": "0"})", "GoddessHomeVC"},
             Case{R"({"uid": "3", "sex": 2, "isFirst": "0"})", "GoddessHomeVC"},
             Case{R"({"uid": "4", "isFirst": "0"})", "GoddessHomeVC"},
         }) {
        // Fetched anew because the round before replaced the stack with a home and then logged
        // out, after which the fixture's login need not be the root.
        const auto screen =
            std::dynamic_pointer_cast<LoginVC>(navigator()->viewControllers().front());
        ASSERT_TRUE(screen);
        const auto routed = accounttest::userFromJson(c.user);
        // The block is called without a real login, so the current user that a login would have
        // stored is saved by hand first.
        UserCenter::sharedInstance().saveCurrentUser(routed);
        screen->routingBlock()(true, false, std::nullopt, routed);
        settle();
        EXPECT_EQ(navigator()->viewControllers().front()->className(), c.screen) << c.user;
        UserCenter::sharedInstance().logout();  // the login screen again
        settle();
    }
}

TEST_F(LoginScreenTest, FailedLoginShowsItsMessageAndStays) {
    login->routingBlock()(false, false, "登录失败，请检查网络", nullptr);
    const auto error = sys::ProgressHUD::HUDForView(login->view());
    ASSERT_NE(error, nullptr) << "an error HUD over the login screen";
    EXPECT_EQ(error->labelText(), "登录失败，请检查网络");
    EXPECT_EQ(error->mode(), sys::ProgressHUDMode::CustomView) << "with the error icon";
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(topScreen(), login);
    clock().advance(0.7 + sys::ProgressHUD::kAnimationDuration + 0.01);
    EXPECT_EQ(error->superview(), nullptr) << "gone after 0.7 s";
}

TEST_F(LoginScreenTest, WeChatButtonShowsOnlyWithWeChatAndItsSecret) {
    struct Case {
        const char* name;
        bool installed;
        const char* secret;  // "": unset
        bool offered;
    };
    for (const Case& c : {Case{"no WeChat", false, "s3cr3t", false},
                          Case{"no secret", true, "", false}, Case{"both", true, "s3cr3t", true}}) {
        // Both conditions are set before the screen is made, since its button is shown or hidden
        // while its view loads.
        sys::Config::shared().setForTesting("wechat_app_secret", c.secret);
        sys::WeChatKit::shared().setInstalledForTesting(c.installed);
        const std::size_t asked = sys::WeChatKit::shared().authRequests().size();
        auto screen = sys::Object::make<LoginVC>();
        push(screen);
        EXPECT_EQ(screen->wechatButton->isHidden(), !c.offered) << c.name;
        // Called directly, as a person cannot tap a hidden button: the method itself has to refuse
        // when the login is not offered. Requests add up over the cases, hence the comparison with
        // the count taken before.
        screen->wechatLogin();
        EXPECT_EQ(sys::WeChatKit::shared().authRequests().size(), asked + (c.offered ? 1 : 0))
            << c.name;
    }
}

TEST_F(LoginScreenTest, WeChatTalksToItsOwnHttpsHostByDefault) {
    sys::Config::shared().resetForTesting();
    EXPECT_EQ(AppKeys::weChatApiHost(), "https://api.weixin.qq.com");
    EXPECT_EQ(AppKeys::weChatAppSecret(), "") << "no built-in secret";
}

// WeChat's side: the app answers an authorisation by opening this app with its return URL; the
// web API is the fake service (the "wechat_api_host" setting).
class WeChatLoginTest : public LoginScreenTest {
protected:
    static constexpr const char* kToken = R"({"access_token": "at-1", "openid": "o-1"})";
    static constexpr const char* kProfile =
        R"({"openid": "o-1", "nickname": "微信用户", "headimgurl": "http://wx/h.png",
            "unionid": "u-1", "province": "广东", "city": "深圳", "sex": 1})";
    // The errCode in the body, not the HTTP status, is the service's own verdict, and 200 means
    // success. Sex 1 with isFirst "0" routes this user to HomeOfMensVC.
    static constexpr const char* kMan =
        R"({"errCode": 200, "data": {"uid": "77", "token": "t-77", "sex": 1, "isFirst": "0"}})";

    void SetUp() override {
        LoginScreenTest::SetUp();
        sys::Config::shared().setForTesting("wechat_api_host", service.baseUrl());
        // The JSON is served as text/plain, so the login works only if the body is parsed without
        // insisting on a JSON content type.
        service.reply("GET", "/sns/oauth2/access_token", kToken, 200, "text/plain");
        service.reply("GET", "/sns/userinfo", kProfile, 200, "text/plain");
        service.reply("POST", "/api/user/weixin_login", kMan);
    }

    // One entry for each call of the callback, so the size of the list reveals a call too many or
    // none. The uid is empty when no user came along.
    struct Result {
        bool success;
        std::optional<std::string> message;
        std::string uid;
    };

    // Starts a login that records its results; answers the state the kit was asked to carry.
    std::string startLogin(sys::Value extraInfo = {}) {
        UserCenter::sharedInstance().authWithWechatWithCallback(
            [this](bool success, bool, std::optional<std::string> message,
                   std::shared_ptr<UserInfo> user) {
                results.push_back({success, message, user ? user->userID() : ""});
            },
            std::move(extraInfo));
        const auto requests = sys::WeChatKit::shared().authRequests();
        return requests.empty() ? std::string() : requests.back().state;
    }
    void answer(std::int64_t errCode, const std::string& code, const std::string& state) {
        // Takes the way of a real answer: the kit packs it into a return URL and the application
        // receives it as opened by WeChat, so parsing and dispatch are covered too.
        const sys::WeChatResponse response{
            sys::WeChatResponse::Kind::Auth, errCode, code, state, {}};
        sys::Application::shared().receiveOpenURL(sys::WeChatKit::shared().returnURL(response),
                                                  "com.tencent.xin");
    }
    bool hudShows() const {
        // The progress HUD of a WeChat login lies over the key window, unlike the error HUD, which
        // the routing block puts over the screen's own view.
        return sys::ProgressHUD::HUDForView(sys::Application::shared().keyWindow()) != nullptr;
    }
    // Signs a man in by phone, as the phone login screen does.
    void signInByPhone(const std::string& uid) {
        service.reply("POST", "/api/user/mobile_login",
                      R"({"errCode": 200, "data": {"uid": ")" + uid + R"(", "token": "t-)" + uid +
                          R"(", "sex": 1, "isFirst": "0"}})");
        bool done = false;
        UserCenter::sharedInstance().loginWithMobile(
            "13800000000", "1234", {},
            [&done](bool, bool, std::optional<std::string>, std::shared_ptr<UserInfo>) {
                done = true;
            });
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(waitFor([&] { return done; }));
        settle();
        ASSERT_EQ(UserCenter::currentUserID(), uid);
    }
    // Lets the three requests and their callbacks run.
    void finish() {
        // A result left from an earlier login would end this wait at once, so a test clears the
        // list before it starts the next login. The answer of waitFor is dropped; a missing result
        // shows in the test's own checks.
        waitFor([&] { return !results.empty(); });
        settle();
    }

    std::vector<Result> results;
};

// The code goes into the exchange's query escaped: whatever it holds, it adds or cuts no
// parameter of the request that carries the app secret.
TEST_F(WeChatLoginTest, TheCodeIsEscapedIntoTheExchangeQuery) {
    const std::string state = startLogin();
    // Handed straight to onResp, so no return URL shapes the code first. Unescaped, the & would
    // start a second grant_type with the value x, and the # would turn the rest of the query into
    // a fragment, which is not sent.
    UserCenter::sharedInstance().onResp({sys::WeChatResponse::Kind::Auth,
                                         sys::WeChatResponse::kSuccess,
                                         "c 1&grant_type=x#y",
                                         state,
                                         {}});
    finish();
    const auto exchange = lastRequest("GET", "/sns/oauth2/access_token");
    EXPECT_EQ(exchange.queryValue("code"), "c 1&grant_type=x#y");
    EXPECT_EQ(exchange.queryValue("grant_type"), "authorization_code");
    EXPECT_EQ(exchange.queryValue("secret"), "s3cr3t");
}

TEST_F(WeChatLoginTest, ApprovedLoginExchangesTheCodeAndSignsInWithTheProfile) {
    // A reference to the live counter, so the check at the end sees the notifications posted in
    // the meantime.
    const int& logins = count(UserCenterLoginNotification);
    // Starting again replaces the waiting login: the first state no longer matches, and an answer
    // carrying it must not reach the exchange.
    const std::string first = startLogin();
    const std::string state = startLogin();
    const auto asked = sys::WeChatKit::shared().authRequests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].scope, "snsapi_userinfo");
    EXPECT_EQ(state.size(), 32u);
    EXPECT_NE(first, state) << "a fresh state for every request";
    answer(sys::WeChatResponse::kSuccess, "code-1", first);
    settle();
    EXPECT_TRUE(service.requests("GET", "/sns/oauth2/access_token").empty()) << "replaced";

    answer(sys::WeChatResponse::kSuccess, "code-1", state);
    // Checked before the loop is run further: the HUD goes up while the answer is handled, not
    // when the first request returns.
    EXPECT_TRUE(hudShows());
    finish();

    const auto exchange = lastRequest("GET", "/sns/oauth2/access_token");
    EXPECT_EQ(exchange.queryValue("code"), "code-1");
    EXPECT_EQ(exchange.queryValue("appid"), AppKeys::weChatAppId());
    EXPECT_EQ(exchange.queryValue("secret"), "s3cr3t");
    EXPECT_EQ(exchange.queryValue("grant_type"), "authorization_code");
    const auto profile = lastRequest("GET", "/sns/userinfo");
    EXPECT_EQ(profile.queryValue("access_token"), "at-1");
    EXPECT_EQ(profile.queryValue("openid"), "o-1");
    EXPECT_EQ(profile.queryValue("lang"), "zh_CN");

    const auto login = lastRequest("POST", "/api/user/weixin_login");
    EXPECT_EQ(login.formValue("avatar"), "http://wx/h.png");
    EXPECT_EQ(login.formValue("unionid"), "u-1");
    EXPECT_EQ(login.formValue("province"), "广东");
    EXPECT_EQ(login.formValue("city"), "深圳");
    EXPECT_EQ(login.formValue("nickname"), "微信用户");
    // What WeChat granted goes along, for the service to check with WeChat.
    EXPECT_EQ(login.formValue("access_token"), "at-1");
    EXPECT_EQ(login.formValue("openid"), "o-1");
    // The fields are signed here, then the engine signs everything, that "s" included.
    sys::Dictionary inner;
    for (const char* key : {"avatar", "unionid", "province", "city", "nickname"})
        inner.set(key, *login.formValue(key));
    // Writes the signature of the five profile fields into inner itself, under "s", which is why
    // the returned value can be ignored.
    XAuthSign::encryptionWithValueParams(inner);
    sys::Dictionary outer;
    // Rebuilds what the engine signed: the form as sent, but with the inner signature in place of
    // the final one. Signing that again has to give the "s" that was sent. The access token and
    // openid enter only this outer signature.
    for (const auto& [key, value] : login.form)
        outer.set(key, key == "s" ? inner["s"] : sys::Value(value));
    EXPECT_EQ(XAuthSign::encryptionWithValueParams(outer)["s"].asString(), login.formValue("s"));

    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success);
    EXPECT_EQ(results[0].uid, "77");
    EXPECT_EQ(UserCenter::currentUserAccessToken(), "t-77");
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(hudShows());
}

TEST_F(WeChatLoginTest, TheSecretNeverReachesTheLog) {
    sys::Log::Capture log;
    // Once answered well and once refused, since a failed request takes another path, which could
    // log its address together with the query.
    for (const int status : {200, 400}) {
        results.clear();
        if (status != 200) service.reply("GET", "/sns/oauth2/access_token", "{}", status);
        answer(sys::WeChatResponse::kSuccess, "code-1", startLogin());
        finish();
    }
    ASSERT_EQ(service.requests("GET", "/sns/oauth2/access_token").size(), 2u);
    // Proves that the secret really was sent; without this, its absence from the log would show
    // nothing.
    EXPECT_EQ(lastRequest("GET", "/sns/oauth2/access_token").queryValue("secret"), "s3cr3t");
    EXPECT_FALSE(log.contains("s3cr3t"));
}

TEST_F(WeChatLoginTest, TheCodeTravelsEscaped) {
    // Begins the login whose callback finish waits for. The next line then enters the exchange
    // directly with a code, past the comparison of states.
    startLogin();
    UserCenter::sharedInstance().getAccessToken("c&grant_type=x +/");
    finish();
    const auto exchange = lastRequest("GET", "/sns/oauth2/access_token");
    EXPECT_EQ(exchange.queryValue("code"), "c&grant_type=x +/");
    EXPECT_EQ(exchange.queryValue("grant_type"), "authorization_code");
    // The four are appid, secret, code and grant_type; a fifth would mean that the & had split the
    // code.
    EXPECT_EQ(exchange.query.size(), 4u);
}

TEST_F(WeChatLoginTest, RefusedCancelledOrForeignAnswersEndTheLoginSilently) {
    struct Case {
        const char* name;
        std::int64_t errCode;
        bool sameState;
    };
    for (const Case& c : {Case{"cancelled", sys::WeChatResponse::kUserCancel, true},
                          Case{"foreign state", sys::WeChatResponse::kSuccess, false}}) {
        const std::string state = startLogin();
        // The foreign answer has a success result and a usable code, so its state alone can be the
        // reason for ignoring it.
        answer(c.errCode, c.errCode == 0 ? "code-1" : "", c.sameState ? state : "WXLogin");
        settle();
        EXPECT_FALSE(hudShows()) << c.name;
        // Silent means that the callback is not called at all, rather than called with a failure.
        EXPECT_TRUE(results.empty()) << c.name;
    }
    // An answer is taken once: a replay of an approved one is ignored too.
    const std::string state = startLogin();
    answer(sys::WeChatResponse::kSuccess, "code-1", state);
    finish();
    answer(sys::WeChatResponse::kSuccess, "code-1", state);
    settle();
    EXPECT_EQ(service.requests("GET", "/sns/oauth2/access_token").size(), 1u);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(WeChatLoginTest, FailuresOfTheExchangeAndOfTheService) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;
        bool serviceAsked;
    };
    // A failure before the app's service is reached gives the authorisation message and must not
    // ask that service. A failure of the service gives the general login message, even when it
    // sent a text of its own, as with errCode 400 here.
    const Case cases[] = {
        {"no openid",
         [&] { service.reply("GET", "/sns/oauth2/access_token", R"({"access_token": "a"})"); },
         "微信授权失败，请重试", false},
        {"exchange refused",
         [&] { service.reply("GET", "/sns/oauth2/access_token", R"({"errcode": 40029})", 400); },
         "微信授权失败，请重试", false},
        {"no JSON object", [&] { service.reply("GET", "/sns/oauth2/access_token", R"(["a"])"); },
         "微信授权失败，请重试", false},
        {"service refuses",
         [&] {
             service.reply("POST", "/api/user/weixin_login",
                           R"({"errCode": 400, "errMsg": "账号已冻结"})");
         },
         "登录失败，请检查网络", true},
        {"service unreachable", [&] { service.dropConnection("POST", "/api/user/weixin_login"); },
         "登录失败，请检查网络", true},
    };
    for (const Case& c : cases) {
        c.arrange();
        const std::size_t before = service.requests("POST", "/api/user/weixin_login").size();
        results.clear();
        answer(sys::WeChatResponse::kSuccess, "code", startLogin());
        finish();
        ASSERT_EQ(results.size(), 1u) << c.name;
        EXPECT_FALSE(results[0].success) << c.name;
        EXPECT_EQ(results[0].message, c.message) << c.name;
        EXPECT_EQ(service.requests("POST", "/api/user/weixin_login").size() > before,
                  c.serviceAsked)
            << c.name;
        EXPECT_FALSE(hudShows()) << c.name;
        EXPECT_FALSE(UserCenter::hasLogin()) << c.name;
        // A case alters one reply, and restoring both keeps its failure out of the next case.
        service.reply("GET", "/sns/oauth2/access_token", kToken);
        service.reply("POST", "/api/user/weixin_login", kMan);
    }
}

TEST_F(WeChatLoginTest, ProfileFieldsAsWeChatGivesThemAndExtraParametersWin) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        sys::Value extra;
        // An empty optional stands for a field that must be absent from the form, which differs
        // from one sent with an empty value.
        std::vector<std::pair<const char*, std::optional<std::string>>> expected;
    };
    // The profile is optional: with part or all of it missing the login still succeeds and the
    // missing fields are left out. The extra nickname 小明 replaces the profile's 微信用户, while
    // unionid u-1 still comes from the profile.
    const Case cases[] = {
        {"no headimgurl",
         [&] { service.reply("GET", "/sns/userinfo", R"({"unionid": "u-2", "city": "广州"})"); },
         {},
         {{"avatar", std::nullopt}, {"unionid", "u-2"}, {"city", "广州"}, {"nickname", {}}}},
        {"profile fails",
         [&] { service.dropConnection("GET", "/sns/userinfo"); },
         {},
         {{"avatar", {}}, {"unionid", {}}, {"province", {}}, {"city", {}}, {"nickname", {}}}},
        {"extra nickname",
         [&] { service.reply("GET", "/sns/userinfo", kProfile); },
         sys::Value::dictionary({{"nickname", "小明"}, {"from", "invite"}}),
         {{"nickname", "小明"}, {"from", "invite"}, {"unionid", "u-1"}}},
    };
    for (const Case& c : cases) {
        c.arrange();
        results.clear();
        answer(sys::WeChatResponse::kSuccess, "code", startLogin(c.extra));
        finish();
        ASSERT_EQ(results.size(), 1u) << c.name;
        EXPECT_TRUE(results[0].success) << c.name;
        const auto login = lastRequest("POST", "/api/user/weixin_login");
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(login.formValue(key), value) << c.name;
        UserCenter::sharedInstance().logout();
        settle();
    }
}

// A WeChat sign-in belongs to the session it began under. The person taps WeChat, comes back
// without approving and signs in by phone: WeChat's late approval signs nobody in their place.
TEST_F(WeChatLoginTest, ALateApprovalAfterAPhoneSignInLeavesThePhoneUserSignedIn) {
    const std::string state = startLogin();
    // The session changes while the approval is outstanding. The state sent back is still the
    // right one, so the change of session alone has to void the answer.
    signInByPhone("55");
    answer(sys::WeChatResponse::kSuccess, "code-1", state);
    // Whatever the answer started is over once no HUD covers the window.
    ASSERT_TRUE(waitFor([&] { return !hudShows(); }));
    settle();
    EXPECT_EQ(UserCenter::currentUserID(), "55");
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(service.requests("GET", "/sns/oauth2/access_token").empty());
    EXPECT_FALSE(hudShows());
}

// An exchange already on its way when the session ends (a logout, or a logout and another
// person's phone sign-in) signs nobody in, calls nobody back and takes its HUD away.
TEST_F(WeChatLoginTest, AnExchangeAnsweredAfterItsSessionEndedSignsNobodyIn) {
    // The function passed in is how another person signs in. The order of the cases matters,
    // because signedInAfter is read with the same index.
    const auto cases = accounttest::sessionCases([this] { signInByPhone("56"); });
    // Who is signed in at the end of each case: WeChat's man, nobody, the other phone user.
    const char* const signedInAfter[] = {"77", "", "56"};
    for (const char* step : {"/sns/oauth2/access_token", "/sns/userinfo"}) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const auto& c = cases[i];
            SCOPED_TRACE(std::string(step) + ", " + c.name);
            UserCenter::sharedInstance().logout();
            settle();
            signInByPhone("55");
            results.clear();
            // Holding the request lets the session end at a known point: waiting turns 1 once the
            // request has arrived, then meanwhile runs, and only after that is the answer
            // released.
            service.hold("GET", step);
            answer(sys::WeChatResponse::kSuccess, "code-1", startLogin());
            ASSERT_TRUE(waitFor([&] { return service.waiting("GET", step) == 1; }));
            c.meanwhile();
            service.release("GET", step);
            if (c.stands) {
                finish();
            } else {
                // No callback comes in these cases, so finish would wait in vain; the HUD going
                // away is the sign that the login is over.
                ASSERT_TRUE(waitFor([&] { return !hudShows(); }));
                settle();
            }
            EXPECT_EQ(UserCenter::currentUserID(), signedInAfter[i]);
            EXPECT_EQ(results.size(), c.stands ? 1u : 0u);
            EXPECT_FALSE(hudShows());
        }
    }
}

TEST_F(WeChatLoginTest, TheButtonSignsInAndRoutesTheMan) {
    login->wechatButton->sendActions(sys::ControlEvent::TouchUpInside);
    const auto asked = sys::WeChatKit::shared().authRequests();
    ASSERT_EQ(asked.size(), 1u);
    answer(sys::WeChatResponse::kSuccess, "code", asked[0].state);
    // The screen's own routing block is the callback here, so results stays empty and the
    // signed-in state is what can be waited for. Settling then lets the routing replace the stack.
    ASSERT_TRUE(waitFor([&] { return UserCenter::hasLogin(); }));
    settle();
    EXPECT_EQ(navigator()->viewControllers().front()->className(), "HomeOfMensVC");
}

}  // namespace
