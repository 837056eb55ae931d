/*
 * Runs the request engine against a fake service and checks both ends of each exchange: the
 * request as the service recorded it, and what the callbacks, the hint, the navigation stack and
 * the login show afterwards. A test registers a reply, sends a request with the counting callbacks
 * of an `Outcome`, may then end the session, cancel or hold the reply, and turns the main run loop
 * until something observable happens. Delays such as the logout after an expired login pass by
 * advancing the test clock. The `Outcome` has to stay in place until its request has ended,
 * because the callbacks write straight into it.
 */
#include "shell/HttpRequestEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Window.h"
#include "shell/AppDelegate.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

using testing::FakeReply;
using testing::RecordedRequest;

// `SetUp` puts this salt into the settings and `signatureOf` appends it to what it digests. Both
// have to use the same value, or every signature check fails.
constexpr const char* kSalt = "Qx7Lm2Np9Rs4";
// The failure texts are written out here and not taken from the engine's constants, so a change to
// a text in the engine makes these tests fail.
constexpr const char* kLoadFailed = "加载失败，请检查网络";
constexpr const char* kSubmitFailed = "提交失败，请检查网络";

// The delegate of the app under test, with a stack the expired-login path can pop.
class TestDelegate : public AppDelegate {
public:
    using AppDelegate::setRootNavigatorController;
};

// Everything the callbacks of one request reported.
struct Outcome {
    // These are counters, not flags: a block that ran twice shows as 2 where a flag would hide it.
    int successes = 0;
    int failures = 0;
    int endings = 0;
    // The blocks that had run when the ending was heard.
    int blocksBeforeTheEnding = 0;
    // Holds what the latest success block received. The fail block leaves it as it was, so read it
    // only after checking `successes`.
    sys::Value reply;
    sys::Error error;

    // True once a success or fail block has run, whatever `endings` says. After an expired login,
    // or a reply that an ended session no longer hears, it stays false although the request is
    // over.
    bool ended() const { return successes + failures > 0; }
    // The callbacks capture `this`, so an `Outcome` must not be destroyed or moved elsewhere while
    // its request is pending.
    RequestSuccessBlock onSuccess() {
        return [this](const std::shared_ptr<RequestOperation>&, const sys::Value& value) {
            ++successes;
            reply = value;
        };
    }
    RequestFailBlock onFail() {
        return [this](const std::shared_ptr<RequestOperation>&, const sys::Error& e) {
            ++failures;
            error = e;
        };
    }
    // Notes how many blocks had run at the moment of the ending. An ending called before its block
    // would leave 0 here instead of 1, which the final counts alone could not show.
    RequestEndBlock onEnd() {
        return [this] {
            ++endings;
            blocksBeforeTheEnding = successes + failures;
        };
    }
};

// Gives each test a fake service as API host, known version settings and an app with a window and
// a two-level navigation stack. Nobody is signed in by the fixture itself; tests that need a token
// call `signIn`.
class HttpRequestEngineTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The engine reads the API host when it makes its client on first use, so the host has to
        // be in the settings before a test sends anything.
        sys::Config::shared().setForTesting("api_host", service.baseUrl());
        sys::Config::shared().setForTesting("signing_salt", kSalt);
        sys::Config::shared().setForTesting("app_version", "2.3.0");
        // The setting decides, whatever kernel the machine runs.
        sys::Config::shared().setForTesting("system_version", "8.1.2");
        // The kernel release differs from the "system_version" setting on purpose of the check: a
        // `sys_ver` of "8.1.2" in a request can then only have come from the setting.
        sys::Application::shared().adoptMachineIdentity({"6.1.0-18-amd64", "x86_64"});

        delegate = std::make_shared<TestDelegate>();
        delegate->didFinishLaunching(sys::Application::shared(), {});
        // One controller is the root and a second is pushed on it, so a return to the root is
        // visible as a stack that shrinks from 2 to 1. With the root alone, a pop would change
        // nothing.
        navigator =
            std::make_shared<sys::NavigationController>(std::make_shared<sys::ViewController>());
        navigator->pushViewController(std::make_shared<sys::ViewController>(), false);
        // The stack is given to the delegate as well as to the window; the `using` declaration in
        // `TestDelegate` makes this setter callable from here.
        delegate->setRootNavigatorController(navigator);
        delegate->window()->setRootViewController(navigator);
        sys::Application::shared().setDelegate(delegate);
    }

    static HttpRequestEngine& engine() { return HttpRequestEngine::sharedInstance(); }

    // A failed ASSERT leaves only this helper, not the test that called it. The test would then go
    // on without a login, so look at the first reported failure.
    static void signIn(const std::string& token) {
        auto user = std::make_shared<UserInfo>();
        user->setUserID("42");
        user->setAccessToken(token);
        ASSERT_TRUE(UserCenter::sharedInstance().saveCurrentUser(user));
    }

    // Somebody else signs in after a logout.
    static void signInAnother() {
        // The logout comes first so that user 42's session really ends before user 43's begins.
        UserCenter::sharedInstance().logout();
        auto user = std::make_shared<UserInfo>();
        user->setUserID("43");
        user->setAccessToken("tok43");
        ASSERT_TRUE(UserCenter::sharedInstance().saveCurrentUser(user));
    }

    std::shared_ptr<sys::ProgressHUD> hint() const {
        return sys::ProgressHUD::HUDForView(delegate->window());
    }

    // Waits for a success or fail block, not for the ending. It does not suit a request that is
    // expected to run neither block; such tests wait on `endings`, the hint or the client's empty
    // operation list.
    void waitFor(const Outcome& outcome) {
        ASSERT_TRUE(loop().runUntil([&] { return outcome.ended(); }));
    }

    // Upper-case MD5 of the values of the sorted keys, then the salt.
    static std::string signatureOf(const std::string& orderedValues) {
        // The caller must pass the values already ordered by key, escaped, and joined without
        // separators. For example "ios", "0", "8.1.2" and "2.3.0" become "ios08.1.22.3.0", and the
        // salt follows directly.
        return sys::Digest::md5Hex(orderedValues + kSalt, true);
    }

    // A set forgets order and repetition, so a comparison with it tells which parameters were
    // sent, not in what order or how often.
    static std::set<std::string> namesOf(const RecordedRequest::Fields& fields) {
        std::set<std::string> names;
        for (const auto& field : fields) names.insert(field.first);
        return names;
    }

    // Built with the fixture object and so before `SetUp`, which needs its base URL for the
    // settings.
    testing::FakeService service;
    std::shared_ptr<TestDelegate> delegate;
    std::shared_ptr<sys::NavigationController> navigator;
};

// ---- Public parameters and signature, as the service receives them.

TEST_F(HttpRequestEngineTest, SignedOutGetDropsTheCallersTokenAndForcesTheDeviceOs) {
    service.reply("GET", "/api/pub/version", R"({"errCode":200})");
    Outcome outcome;
    // The caller supplies both a token and a "device_os" of its own. Signed out, the token has to
    // disappear, and "android" has to give way to "ios".
    const auto operation = engine().makeRequestFromUrl(
        "/api/pub/version", 0, 1,
        sys::Dictionary{{"nextpage", "0"}, {"token", "stale"}, {"device_os", "android"}}, nullptr,
        outcome.onSuccess(), outcome.onFail());
    waitFor(outcome);

    const RecordedRequest request = service.lastRequest();
    EXPECT_EQ(request.method, "GET");
    // Comparing the whole set is what proves that the token is gone; checks of single fields would
    // not notice an extra one.
    EXPECT_EQ(namesOf(request.query),
              (std::set<std::string>{"nextpage", "device_os", "version", "sys_ver", "s"}));
    EXPECT_EQ(request.queryValue("device_os"), "ios");
    EXPECT_EQ(request.queryValue("version"), "2.3.0");
    EXPECT_EQ(request.queryValue("sys_ver"), "8.1.2");
    // Keys in order: device_os, nextpage, sys_ver, version.
    EXPECT_EQ(request.queryValue("s"), signatureOf("ios"
                                                   "0"
                                                   "8.1.2"
                                                   "2.3.0"));
    // The method and type tags can be read back from the returned operation. The type is local
    // bookkeeping: no such name appears among the query parameters above.
    EXPECT_EQ(operation->requestMethod(), 0);
    EXPECT_EQ(operation->requestType(), 1);
}

TEST_F(HttpRequestEngineTest, SignedInPostCarriesTheUsersTokenInTheFormBody) {
    signIn("tok42");
    service.reply("POST", "/api/user/user_extend", R"({"errCode":200})");
    Outcome outcome;
    engine().makeRequestFromUrl("api/user/user_extend", 1, 0,
                                sys::Dictionary{{"token", "forged"}, {"nick", "a b/中"}}, nullptr,
                                outcome.onSuccess(), outcome.onFail());
    // Either block satisfies this wait. The checks that follow read only the request as the
    // service recorded it.
    waitFor(outcome);

    const RecordedRequest request = service.lastRequest();
    EXPECT_EQ(request.method, "POST");
    // In a POST the public parameters and the signature travel in the form with the caller's own,
    // and nothing is left in the URL.
    EXPECT_TRUE(request.query.empty());
    // The signed-in user's token replaces the one the caller put in, so "forged" never reaches the
    // service.
    EXPECT_EQ(request.formValue("token"), "tok42");
    // The field arrives as plain text although the digest was taken over its escaped form.
    // Escaping the stored value itself would change what the service reads.
    EXPECT_EQ(request.formValue("nick"), "a b/中");
    // Keys in order: device_os, nick, sys_ver, token, version; the blank and the Chinese
    // character are escaped for the digest, the slash is not.
    EXPECT_EQ(request.formValue("s"), signatureOf("ios"
                                                  "a%20b/%E4%B8%AD"
                                                  "8.1.2"
                                                  "tok42"
                                                  "2.3.0"));
}

TEST_F(HttpRequestEngineTest, AddPublicParamsLeavesTheCallersDictionaryAlone) {
    signIn("tok42");
    // The number 7 enters the digest as the text "7", as the expected signature below shows.
    const auto callers = std::make_shared<sys::Dictionary>(sys::Dictionary{{"gid", 7}});
    const sys::DictionaryPtr result = HttpRequestEngine::addPublicParams(callers);
    EXPECT_EQ(callers->size(), 1u);
    // The result keeps the caller's keys first, then the added ones, with "s" last because it is
    // computed over all the others. The digest uses sorted keys instead, so "device_os" comes
    // before "gid" there.
    EXPECT_EQ(result->keys(),
              (std::vector<std::string>{"gid", "token", "device_os", "version", "sys_ver", "s"}));
    EXPECT_EQ(result->get("s").asString(), signatureOf("ios"
                                                       "7"
                                                       "8.1.2"
                                                       "tok42"
                                                       "2.3.0"));
}

TEST_F(HttpRequestEngineTest, UploadSendsTheCallersParamsUnchangedThenTheFileParts) {
    signIn("tok42");
    service.reply("POST", "/api/tools/upload_voice", R"({"errCode":200,"data":{"url":"v"}})");
    Outcome outcome;
    // The user is signed in, yet the form names no token. This is how the test can tell whether
    // the engine adds one on its own.
    engine().makeRequestOfFilePostFromUrl(
        "/api/tools/upload_voice", sys::Dictionary{{"duration", "3"}},
        [](sys::MultipartFormData& form) {
            form.appendPart("voice", "voice.amr", "audio/AMR", sys::Data{'#', '!', 'A'});
        },
        outcome.onSuccess(), outcome.onFail());
    waitFor(outcome);

    EXPECT_EQ(outcome.successes, 1);
    const RecordedRequest request = service.lastRequest();
    // Exactly two parts means that no token, version or signature was slipped in. The caller's
    // fields come before the parts that the body block appends, hence the fixed indexes below.
    ASSERT_EQ(request.parts.size(), 2u);
    EXPECT_EQ(request.parts[0].name, "duration");
    EXPECT_EQ(request.parts[0].bytes, "3");
    EXPECT_EQ(request.parts[1].name, "voice");
    EXPECT_EQ(request.parts[1].contentType, "audio/AMR");
    EXPECT_EQ(request.parts[1].bytes, "#!A");
}

// ---- The reply envelope: exactly one of success, fail or the expired-login path.

enum class Via { Get, Post, Upload };
// The three ways a reply can be handled. The tests compare by this value which block ran, or
// whether the hint appeared instead.
enum class Path { Success, Fail, ExpiredLogin };

struct Expected {
    Path path;
    std::string text;  // the fail domain, or the hint of the expired-login path
    // Compared only for `Path::Fail`. The success and expired-login entries leave it at 0, where
    // it says nothing.
    std::int64_t code = 0;
};

// One reply with a separate expectation for each way of sending, because GET, POST and upload do
// not treat a missing message or a transport failure alike.
struct EnvelopeCase {
    const char* name;
    FakeReply reply;
    Expected get;
    Expected post;
    Expected upload;
};

// The case table copies these three values while it is initialised, and objects in one source file
// are initialised in the order of their definition. They therefore have to stay above the table.
const Expected kSucceeds{Path::Success, "", 0};
const Expected kLoadFailure{Path::Fail, kLoadFailed, 1001};
const Expected kSubmitFailure{Path::Fail, kSubmitFailed, 1001};

FakeReply json(std::string body, int status = 200, std::string type = "application/json") {
    return FakeReply{std::move(body), status, std::move(type), false};
}

// An errCode counts as number or as text, and a missing one becomes 0. A refusal keeps the
// service's code and message, except that a POST without a message falls back to the load text and
// 1001: `{"errCode":5}` gives ("", 5) for a GET or an upload but (load text, 1001) for a POST. A
// message that is not text leaves the hint empty. An HTTP error, a body that is not a JSON object,
// an unaccepted content type or a lost connection is a transport failure, for which an upload has
// its own text.
const EnvelopeCase kEnvelopeCases[] = {
    {"Code200", json(R"({"errCode":200,"data":{"x":1},"common":{"point":"5"}})"), kSucceeds,
     kSucceeds, kSucceeds},
    {"Code200AsText", json(R"({"errCode":"200","data":{"x":1}})"), kSucceeds, kSucceeds, kSucceeds},
    {"Code1",
     json(R"({"errCode":1,"errMsg":"请重新登录"})"),
     {Path::ExpiredLogin, "请重新登录"},
     {Path::ExpiredLogin, "请重新登录"},
     {Path::ExpiredLogin, "请重新登录"}},
    {"Code1WithoutTextMessage",
     json(R"({"errCode":"1","errMsg":7})"),
     {Path::ExpiredLogin, ""},
     {Path::ExpiredLogin, ""},
     {Path::ExpiredLogin, ""}},
    {"OtherCodeWithMessage",
     json(R"({"errCode":5,"errMsg":"今日次数已用完"})"),
     {Path::Fail, "今日次数已用完", 5},
     {Path::Fail, "今日次数已用完", 5},
     {Path::Fail, "今日次数已用完", 5}},
    {"OtherCodeWithoutMessage",
     json(R"({"errCode":5})"),
     {Path::Fail, "", 5},
     kLoadFailure,
     {Path::Fail, "", 5}},
    {"OtherCodeWithEmptyMessage",
     json(R"({"errCode":"5","errMsg":""})"),
     {Path::Fail, "", 5},
     kLoadFailure,
     {Path::Fail, "", 5}},
    {"MissingCode",
     json(R"({"errMsg":"出错了"})"),
     {Path::Fail, "出错了", 0},
     {Path::Fail, "出错了", 0},
     {Path::Fail, "出错了", 0}},
    {"MissingCodeAndMessage",
     json(R"({"data":{}})"),
     {Path::Fail, "", 0},
     kLoadFailure,
     {Path::Fail, "", 0}},
    {"Http500", json(R"({"errCode":200})", 500), kLoadFailure, kLoadFailure, kSubmitFailure},
    {"GarbageBody", json("<html>oops"), kLoadFailure, kLoadFailure, kSubmitFailure},
    {"JsonArray", json(R"([{"errCode":200}])"), kLoadFailure, kLoadFailure, kSubmitFailure},
    {"JsonBareNumber", json("200"), kLoadFailure, kLoadFailure, kSubmitFailure},
    {"UnacceptedContentType", json(R"({"errCode":200})", 200, "image/png"), kLoadFailure,
     kLoadFailure, kSubmitFailure},
    {"DroppedConnection", FakeReply::dropped(), kLoadFailure, kLoadFailure, kSubmitFailure},
};

// Points into the case table and does not copy the entry. That holds because the table lives as
// long as the program.
struct EnvelopeParam {
    const EnvelopeCase* envelope;
    Via via;
};

// The result becomes part of a generated test name, where GoogleTest accepts only letters, digits
// and underscores.
std::string viaName(Via via) {
    switch (via) {
        case Via::Get:
            return "Get";
        case Via::Post:
            return "Post";
        case Via::Upload:
            return "Upload";
    }
    // Reached only by a value outside the enumeration; the switch returns for each named one.
    return "";
}

// GoogleTest finds this function through the namespace of its argument and uses it in failure
// messages. Without it, the parameter would be printed as raw bytes.
void PrintTo(const EnvelopeParam& param, std::ostream* os) {
    *os << param.envelope->name << "/" << viaName(param.via);
}

// Crosses every envelope with every way of sending: 15 replies by 3 ways make 45 tests. A new
// table row is picked up without further changes. The loop variable has to be a reference, since
// its address is what gets stored.
std::vector<EnvelopeParam> allEnvelopeParams() {
    std::vector<EnvelopeParam> params;
    for (const EnvelopeCase& envelope : kEnvelopeCases) {
        for (const Via via : {Via::Get, Via::Post, Via::Upload}) params.push_back({&envelope, via});
    }
    return params;
}

// Runs one envelope over one way of sending. `send` turns the parameter into a request and
// `expected` picks the matching column of the table.
class EnvelopeTest : public HttpRequestEngineTest,
                     public ::testing::WithParamInterface<EnvelopeParam> {
protected:
    void send(Outcome& outcome) {
        const Via via = GetParam().via;
        const std::string method = via == Via::Get ? "GET" : "POST";
        // The handler form hands over the whole `FakeReply`, including its status, content type
        // and dropped connection. The capture copies it, so the handler does not depend on this
        // call's locals.
        service.reply(
            method, "/api/test/envelope",
            [reply = GetParam().envelope->reply](const RecordedRequest&) { return reply; });
        const sys::Dictionary params{{"nextpage", "0"}};
        // The upload needs its own token field here: without one, the errCode 1 cases would show
        // no hint and run no block, and the test's wait would have nothing to see.
        if (via == Via::Upload) {
            // An upload's form is the caller's own: the app's carry the user's token.
            engine().makeRequestOfFilePostFromUrl(
                "/api/test/envelope", sys::Dictionary{{"nextpage", "0"}, {"token", "tok42"}},
                [](sys::MultipartFormData& form) {
                    form.appendPart("photo", "photo.jpg", "image/jpeg", sys::Data{0xFF, 0xD8});
                },
                outcome.onSuccess(), outcome.onFail(), outcome.onEnd());
        } else {
            engine().makeRequestFromUrl("/api/test/envelope", via == Via::Get ? 0 : 1, 0, params,
                                        nullptr, outcome.onSuccess(), outcome.onFail(),
                                        outcome.onEnd());
        }
    }

    const Expected& expected() const {
        const EnvelopeCase& envelope = *GetParam().envelope;
        switch (GetParam().via) {
            case Via::Get:
                return envelope.get;
            case Via::Post:
                return envelope.post;
            case Via::Upload:
                return envelope.upload;
        }
        // Only a value outside the enumeration gets here; the function still has to return a
        // reference to something that outlives the call.
        return envelope.get;
    }
};

TEST_P(EnvelopeTest, EndsInExactlyOnePath) {
    // The request has to carry a token for errCode 1 to count as an expired login. The login is
    // also what the end of the test watches.
    signIn("tok42");
    const Expected& want = expected();
    Outcome outcome;
    send(outcome);
    // The expired-login path runs no block, so the wait also has to accept the hint as a sign that
    // the reply was handled.
    ASSERT_TRUE(loop().runUntil([&] { return outcome.ended() || hint() != nullptr; }));
    // Lets everything already queued run, so that a second block or an unexpected hint would show
    // in the checks below.
    loop().runUntilIdle();

    switch (want.path) {
        case Path::Success:
            EXPECT_EQ(outcome.successes, 1);
            EXPECT_EQ(outcome.failures, 0);
            EXPECT_EQ(outcome.reply["data"]["x"].asInt(), 1);
            break;
        case Path::Fail:
            EXPECT_EQ(outcome.successes, 0);
            EXPECT_EQ(outcome.failures, 1);
            EXPECT_EQ(outcome.error, (sys::Error{want.text, want.code}));
            break;
        // Neither block may have run; the hint is the only sign. It appears even when the reply
        // holds no usable message, and its label is then empty.
        case Path::ExpiredLogin: {
            EXPECT_FALSE(outcome.ended());
            const auto hud = hint();
            ASSERT_NE(hud, nullptr);
            EXPECT_EQ(hud->labelText(), want.text);
            EXPECT_EQ(hud->mode(), sys::ProgressHUDMode::CustomView);
            const auto icon = std::dynamic_pointer_cast<sys::ImageView>(hud->customView());
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->image(), sys::ProgressHUD::bundleImage("error.png"));
            break;
        }
    }

    const bool expired = want.path == Path::ExpiredLogin;
    // A GET leaves the screens where they are, while a POST or an upload returns to the root: 1
    // controller is left instead of 2.
    const bool popped = expired && GetParam().via != Via::Get;
    EXPECT_EQ(navigator->viewControllers().size(), popped ? 1u : 2u);
    if (!expired) {
        EXPECT_EQ(hint(), nullptr);
    }

    // Stops just short of the 1.5 s delay before the logout. The user must still be signed in,
    // though the hint has already gone.
    clock().advance(1.49);
    EXPECT_TRUE(UserCenter::hasLogin());
    if (expired) {
        EXPECT_EQ(hint(), nullptr) << "the hint hides itself";
    }
    // 1.49 s and 0.02 s make 1.51 s, just past the delay. Only now may the expired login have
    // signed the user out; in the other cases the login stays.
    clock().advance(0.02);
    EXPECT_EQ(UserCenter::hasLogin(), !expired);
    // Counted again after the clock has moved, so that a block set off by the delayed logout would
    // be noticed too.
    EXPECT_EQ(outcome.successes + outcome.failures, expired ? 0 : 1);
    EXPECT_EQ(outcome.endings, 1) << "the expired-login path ends the request too";
    EXPECT_EQ(outcome.blocksBeforeTheEnding, expired ? 0 : 1) << "the ending comes last";
}

// Builds names from the case and the way of sending, for instance "Code200Get". Case names in the
// table therefore have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Replies, EnvelopeTest, ::testing::ValuesIn(allEnvelopeParams()),
                         [](const ::testing::TestParamInfo<EnvelopeParam>& info) {
                             return std::string(info.param.envelope->name) +
                                    viaName(info.param.via);
                         });

// An expired-login answer belongs to the session its request went out under: once that
// session has ended, neither its hint nor its logout reaches whoever is signed in now.
TEST_F(HttpRequestEngineTest, AnExpiredLoginOfAnEndedSessionSignsNobodyOut) {
    // The two hooks change the session at different moments: `beforeReply` while the answer is
    // still out, `duringTheHint` between the hint and the logout it announces. The last case shows
    // that the session is checked again when the delay runs out.
    struct Case {
        const char* name;
        std::function<void()> beforeReply;
        std::function<void()> duringTheHint;
        bool hinted;
        const char* signedInAfter;
    };
    const Case cases[] = {
        {"the session stands", [] {}, [] {}, true, ""},
        {"logout before the reply", [] { UserCenter::sharedInstance().logout(); }, [] {}, false,
         ""},
        {"another person signed in before the reply", signInAnother, [] {}, false, "43"},
        {"another person signed in while the hint shows", [] {}, signInAnother, true, "43"},
    };
    service.reply("GET", "/api/test/expired", R"({"errCode":1,"errMsg":"请重新登录"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts from a fresh session of user 42, whatever the previous case left
        // behind.
        UserCenter::sharedInstance().logout();
        signIn("tok42");
        Outcome outcome;
        engine().makeRequestFromUrl("/api/test/expired", 0, 0, sys::Dictionary{}, nullptr,
                                    outcome.onSuccess(), outcome.onFail());
        // Runs before the loop turns again. Callbacks arrive on that loop, so the reply cannot
        // have been handled yet.
        c.beforeReply();
        // In an ended session neither a block nor a hint tells that the reply came. The client's
        // empty operation list is the one sign common to all the cases.
        ASSERT_TRUE(loop().runUntil([&] { return engine().manager().operations().empty(); }));
        loop().runUntilIdle();
        EXPECT_EQ(hint() != nullptr, c.hinted);
        // The session changes 1.0 s into the 1.5 s delay, and the further 0.6 s takes the clock to
        // 1.6 s. The pending logout thus comes due after user 43 has signed in, and must leave
        // that login alone.
        clock().advance(1.0);
        c.duringTheHint();
        clock().advance(0.6);
        loop().runUntilIdle();
        EXPECT_EQ(UserCenter::currentUserID(), c.signedInAfter);
        EXPECT_FALSE(outcome.ended());
    }
}

// Only a request that carried a login token can find that login expired: one sent signed out,
// or an upload whose form holds no token, that meets errCode 1 shows no hint, signs nobody
// out, leaves the stack as it is and runs neither block; it still ends.
TEST_F(HttpRequestEngineTest, ARequestSentWithoutATokenNeverSaysALoginExpired) {
    struct Case {
        const char* name;
        Via via;
        bool signedIn;
    };
    // What counts is the token in the request, not the login of the moment: in the last case user
    // 42 is signed in, but the upload's form holds only a "uid".
    const Case cases[] = {{"a GET signed out", Via::Get, false},
                          {"a POST signed out", Via::Post, false},
                          {"an upload signed out", Via::Upload, false},
                          {"an upload without a token, signed in", Via::Upload, true}};
    constexpr const char* kExpired = R"({"errCode":1,"errMsg":"登录已过期，请重新登录"})";
    service.reply("GET", "/api/test/expired", kExpired);
    service.reply("POST", "/api/test/expired", kExpired);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserCenter::sharedInstance().logout();
        if (c.signedIn) signIn("tok42");
        Outcome outcome;
        if (c.via == Via::Upload) {
            engine().makeRequestOfFilePostFromUrl(
                "/api/test/expired", sys::Dictionary{{"uid", "42"}}, [](sys::MultipartFormData&) {},
                outcome.onSuccess(), outcome.onFail(), outcome.onEnd());
        } else {
            // The caller's "stale" token does not count as carried, because the public parameters
            // drop it when nobody is signed in.
            engine().makeRequestFromUrl("/api/test/expired", c.via == Via::Get ? 0 : 1, 0,
                                        sys::Dictionary{{"token", "stale"}}, nullptr,
                                        outcome.onSuccess(), outcome.onFail(), outcome.onEnd());
        }
        // No block runs and no hint shows here, so the ending is the only thing to wait for.
        ASSERT_TRUE(loop().runUntil([&] { return outcome.endings == 1; }));
        loop().runUntilIdle();
        EXPECT_EQ(hint(), nullptr);
        EXPECT_EQ(navigator->viewControllers().size(), 2u);
        // 1.6 s is longer than the 1.5 s delay of an expired login, so a logout scheduled by
        // mistake would have happened by the next check.
        clock().advance(1.6);
        loop().runUntilIdle();
        EXPECT_EQ(UserCenter::hasLogin(), c.signedIn);
        EXPECT_FALSE(outcome.ended());
    }
}

// A reply belongs to the session its request went out under: once that session has ended, no
// block of the asker runs, whatever the reply says, unless the request outlives its session.
TEST_F(HttpRequestEngineTest, AReplyOfAnEndedSessionReachesOnlyALastingRequest) {
    // This local type hides the global `Session` within the test. It only describes what happens
    // between sending and reply, and whether the sender's session survives it.
    struct Session {
        const char* name;
        std::function<void()> beforeReply;
        bool stands;
    };
    const Session sessions[] = {
        {"the session stands", [] {}, true},
        {"logout before the reply", [] { UserCenter::sharedInstance().logout(); }, false},
        {"another person signed in before the reply", signInAnother, false},
    };
    struct Reply {
        const char* path;
        bool succeeds;
    };
    // The replies stand for the three sources of a callback: a success, a refusal by the service
    // and a transport failure. None has errCode 1, so no hint may appear in any combination.
    service.reply("GET", "/api/test/ok", R"({"errCode":200,"data":{}})");
    service.reply("GET", "/api/test/refused", R"({"errCode":7,"errMsg":"不行"})");
    service.reply("GET", "/api/test/broken", "oops", 500);
    const Reply replies[] = {
        {"/api/test/ok", true}, {"/api/test/refused", false}, {"/api/test/broken", false}};
    for (const Session& session : sessions) {
        for (const Reply& reply : replies) {
            for (const bool lasting : {false, true}) {
                SCOPED_TRACE(std::string(session.name) + ", " + reply.path +
                             (lasting ? ", lasting" : ""));
                UserCenter::sharedInstance().logout();
                signIn("tok42");
                Outcome outcome;
                if (lasting) {
                    engine().makeLastingRequestFromUrl(
                        LastingRequest::OrderConfirmation, reply.path, HttpRequestEngine::kGet,
                        sys::Dictionary{}, outcome.onSuccess(), outcome.onFail());
                } else {
                    engine().makeRequestFromUrl(reply.path, HttpRequestEngine::kGet, 0,
                                                sys::Dictionary{}, nullptr, outcome.onSuccess(),
                                                outcome.onFail());
                }
                session.beforeReply();
                // An ordinary request of an ended session runs no block, so the test waits until
                // the client has no work left and then checks that nothing was reported.
                ASSERT_TRUE(
                    loop().runUntil([&] { return engine().manager().operations().empty(); }));
                loop().runUntilIdle();
                // Lasting requests are heard in each session case, ordinary ones only while the
                // session stands. For example, after a logout "/api/test/ok" gives 0 successes for
                // an ordinary request and 1 for a lasting one.
                const bool heard = session.stands || lasting;
                EXPECT_EQ(outcome.successes, heard && reply.succeeds ? 1 : 0);
                EXPECT_EQ(outcome.failures, heard && !reply.succeeds ? 1 : 0);
                EXPECT_EQ(hint(), nullptr);
            }
        }
    }
}

// Whatever counts a request as on its way hears it end exactly once, on every road a request
// takes and however it ends: its blocks run or not (an ended session, an expired login), the
// ending is heard all the same.
TEST_F(HttpRequestEngineTest, EveryRequestEndsOnceForItsBookkeeping) {
    // The ways a request can leave the engine. A new way of sending belongs here, in the `send`
    // helper and in the loop's list.
    enum class Road { Get, Post, Lasting, Upload, FullUrl };
    struct Reply {
        const char* name;
        const char* body;
        int status;
    };
    const Reply replies[] = {{"ok", R"({"errCode":200,"data":{}})", 200},
                             {"refused", R"({"errCode":7,"errMsg":"不行"})", 200},
                             {"expired", R"({"errCode":1,"errMsg":"请重新登录"})", 200},
                             {"broken", "oops", 500}};
    const auto sessions = accounttest::sessionCases(signInAnother);
    // Every reply is registered for both methods, since the roads differ in method but share the
    // paths.
    for (const Reply& reply : replies) {
        for (const char* method : {"GET", "POST"}) {
            service.reply(method, std::string("/api/test/") + reply.name, reply.body, reply.status);
        }
    }
    const auto send = [this](Road road, const std::string& path, Outcome& outcome) {
        switch (road) {
            case Road::Get:
            case Road::Post:
                engine().makeRequestFromUrl(path, road == Road::Get ? 0 : 1, 0, sys::Dictionary{},
                                            nullptr, outcome.onSuccess(), outcome.onFail(),
                                            outcome.onEnd());
                return;
            case Road::Lasting:
                engine().makeLastingRequestFromUrl(LastingRequest::TradeReport, path, 1,
                                                   sys::Dictionary{}, outcome.onSuccess(),
                                                   outcome.onFail(), outcome.onEnd());
                return;
            case Road::Upload:
                // The upload has no token and an empty body builder. An "expired" reply therefore
                // runs neither block and shows no hint, but its ending still has to come.
                engine().makeRequestOfFilePostFromUrl(path, sys::Dictionary{}, nullptr,
                                                      outcome.onSuccess(), outcome.onFail(),
                                                      outcome.onEnd());
                return;
            case Road::FullUrl:
                HttpRequestEngine::requestWithUrl(service.baseUrl() + path, {}, 0,
                                                  outcome.onSuccess(), outcome.onFail(),
                                                  outcome.onEnd());
                return;
        }
    };
    for (const auto& session : sessions) {
        for (const Reply& reply : replies) {
            for (const Road road :
                 {Road::Get, Road::Post, Road::Lasting, Road::Upload, Road::FullUrl}) {
                SCOPED_TRACE(std::string(session.name) + ", " + reply.name + ", road " +
                             std::to_string(static_cast<int>(road)));
                UserCenter::sharedInstance().logout();
                signIn("tok42");
                Outcome outcome;
                send(road, std::string("/api/test/") + reply.name, outcome);
                session.meanwhile();
                // Waits on the ending and not on a block, because several combinations rightly run
                // none. The idle run after it gives a second ending the chance to show itself.
                ASSERT_TRUE(loop().runUntil([&] { return outcome.endings > 0; }));
                loop().runUntilIdle();
                EXPECT_EQ(outcome.endings, 1);
                // A full-URL request is bound to its session like an ordinary one. Only the
                // lasting road is heard after the session has ended, and even there an expired
                // login runs no block.
                const bool heard = session.stands || road == Road::Lasting;
                // The full-URL road reads no envelope: an expired login is a reply like another.
                const bool blockRuns =
                    heard && (road == Road::FullUrl || std::string(reply.name) != "expired");
                EXPECT_EQ(outcome.successes + outcome.failures, blockRuns ? 1 : 0);
                EXPECT_EQ(outcome.blocksBeforeTheEnding, blockRuns ? 1 : 0);
            }
        }
    }
    // A cancelled request ends once too.
    service.hold("GET", "/api/test/ok");
    // Stands in for a screen: an observer can be any shared object. The reply is held, so the
    // request is still pending when it is cancelled.
    auto screen = std::make_shared<int>(0);
    Outcome cancelled;
    engine().makeRequestFromUrl("/api/test/ok", 0, 0, {}, screen, cancelled.onSuccess(),
                                cancelled.onFail(), cancelled.onEnd());
    engine().cancelTaskByObserver(screen);
    ASSERT_TRUE(loop().runUntil([&] { return cancelled.endings > 0; }));
    // The held answer is let go only after the cancel. If a late reply could still reach the
    // request, the ending would be counted twice.
    service.release("GET", "/api/test/ok");
    loop().runUntilIdle();
    EXPECT_EQ(cancelled.endings, 1);
    EXPECT_EQ(cancelled.failures, 1);
}

// Steps a session schedules (a delayed send, a poll) do nothing once it has ended.
TEST_F(HttpRequestEngineTest, AStepBoundToASessionRunsOnlyWhileItStands) {
    // `meanwhile` runs between scheduling the step and its due time; `runs` is how often the step
    // may run.
    struct Case {
        const char* name;
        std::function<void()> meanwhile;
        int runs;
    };
    const Case cases[] = {
        {"the session stands", [] {}, 1},
        {"logout", [] { UserCenter::sharedInstance().logout(); }, 0},
        {"logout and the same person back",
         [] {
             // The same user returns with the same token, and still the step must not run. A
             // session is one particular login, so comparing user ids or tokens would not be
             // enough to recognise it.
             UserCenter::sharedInstance().logout();
             signIn("tok42");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserCenter::sharedInstance().logout();
        signIn("tok42");
        int runs = 0;
        // The step is bound to the session current at this moment, before `meanwhile` changes
        // anything. Binding it when the timer fires would tie it to the wrong login.
        sys::RunLoop::main().postAfter(1, ::Session::current().bind([&runs] { ++runs; }));
        c.meanwhile();
        clock().advance(1.1);
        loop().runUntilIdle();
        EXPECT_EQ(runs, c.runs);
    }
}

// ---- Cancellation.

TEST_F(HttpRequestEngineTest, CancelByObserverSparesPostsAndUploadsButNotOtherMethods) {
    // Holding both methods keeps all five requests below unanswered, so the cancel meets them on
    // their way.
    for (const char* method : {"GET", "POST"}) {
        service.reply(method, "/api/list", R"({"errCode":200,"data":{"x":1}})");
        service.hold(method, "/api/list");
    }
    auto screen = std::make_shared<int>(0);
    auto otherScreen = std::make_shared<int>(0);
    Outcome get, post, methodTwo, upload, othersGet;
    engine().makeRequestFromUrl("/api/list", 0, 0, {}, screen, get.onSuccess(), get.onFail());
    engine().makeRequestFromUrl("/api/list", 1, 0, {}, screen, post.onSuccess(), post.onFail());
    // Method 2 goes out as a POST, but its tag is 2. The cancel spares by the tag 1 and not by the
    // HTTP method, so this request is cancelled.
    engine().makeRequestFromUrl("/api/list", 2, 0, {}, screen, methodTwo.onSuccess(),
                                methodTwo.onFail());
    // An upload has neither an observer nor a method tag, so cancelling by observer does not find
    // it.
    engine().makeRequestOfFilePostFromUrl("/api/list", sys::Dictionary{{"duration", "3"}}, nullptr,
                                          upload.onSuccess(), upload.onFail());
    engine().makeRequestFromUrl("/api/list", 0, 0, {}, otherScreen, othersGet.onSuccess(),
                                othersGet.onFail());
    // Two GETs, one for each screen, and three POSTs: methods 1 and 2 and the upload. Cancelling
    // before all have arrived would test requests that never reached the service.
    ASSERT_TRUE(loop().runUntil([&] {
        return service.waiting("GET", "/api/list") == 2 &&
               service.waiting("POST", "/api/list") == 3;
    }));

    sys::Log::Capture log;
    engine().cancelTaskByObserver(screen);
    ASSERT_TRUE(loop().runUntil([&] { return get.ended() && methodTwo.ended(); }));
    EXPECT_EQ(get.error, (sys::Error{kLoadFailed, 1001}));
    EXPECT_EQ(methodTwo.error, (sys::Error{kLoadFailed, 1001}));
    // One line for each cancelled request. A third would mean that the POST, the upload or the
    // other screen's GET was hit too.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Task canceled", "Task canceled"}));

    service.release("GET", "/api/list");
    service.release("POST", "/api/list");
    ASSERT_TRUE(
        loop().runUntil([&] { return post.ended() && upload.ended() && othersGet.ended(); }));
    EXPECT_EQ(post.successes, 1);
    EXPECT_EQ(upload.successes, 1);
    EXPECT_EQ(othersGet.successes, 1);
    // Checked after the release: the answers to the cancelled requests must not add a success to
    // the failure already reported.
    EXPECT_EQ(get.successes + get.failures, 1);
    EXPECT_EQ(methodTwo.successes + methodTwo.failures, 1);
}

TEST_F(HttpRequestEngineTest, ObserverTagDoesNotKeepTheObserverAlive) {
    service.reply("GET", "/api/list", R"({"errCode":200})");
    service.hold("GET", "/api/list");
    auto screen = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = screen;
    Outcome outcome;
    const auto operation = engine().makeRequestFromUrl("/api/list", 0, 0, {}, screen,
                                                       outcome.onSuccess(), outcome.onFail());
    EXPECT_EQ(operation->observer(), screen);
    // Drops the last strong reference while the request is still held. If the operation or the
    // client owned the observer, `watch` would not expire.
    screen.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(operation->observer(), nullptr);
    service.release("GET", "/api/list");
    waitFor(outcome);
    // Losing its observer does not cancel a request: the reply still reaches the success block.
    EXPECT_EQ(outcome.successes, 1);
}

TEST_F(HttpRequestEngineTest, CancelByCategoryMatchesTheTagTextAndSparesPosts) {
    for (const char* method : {"GET", "POST"}) {
        service.reply(method, "/api/list", R"({"errCode":200})");
        service.hold(method, "/api/list");
    }
    Outcome tagged, untagged, taggedPost;
    // The category is set on the returned operation after the request has gone out. This works
    // only if that is the same object the cancel later searches.
    engine()
        .makeRequestFromUrl("/api/list", 0, 0, {}, nullptr, tagged.onSuccess(), tagged.onFail())
        ->setCategory("feed");
    engine().makeRequestFromUrl("/api/list", 0, 0, {}, nullptr, untagged.onSuccess(),
                                untagged.onFail());
    engine()
        .makeRequestFromUrl("/api/list", 1, 0, {}, nullptr, taggedPost.onSuccess(),
                            taggedPost.onFail())
        ->setCategory("feed");
    ASSERT_TRUE(loop().runUntil([&] {
        return service.waiting("GET", "/api/list") == 2 &&
               service.waiting("POST", "/api/list") == 1;
    }));

    engine().cancelTaskByCategory("feed");
    // Only the tagged GET fails now. The other two are still held, and succeed once released
    // below.
    waitFor(tagged);
    EXPECT_EQ(tagged.error, (sys::Error{kLoadFailed, 1001}));
    service.release("GET", "/api/list");
    service.release("POST", "/api/list");
    waitFor(untagged);
    waitFor(taggedPost);
    EXPECT_EQ(untagged.successes, 1);
    EXPECT_EQ(taggedPost.successes, 1) << "a POST of the category is never cancelled";
}

TEST_F(HttpRequestEngineTest, NetworkIndicatorShowsWhileARequestRuns) {
    service.reply("GET", "/api/list", R"({"errCode":200})");
    // Keeps the request open long enough for the indicator to be seen; an immediate answer could
    // switch it off again before the test looks.
    service.hold("GET", "/api/list");
    Outcome outcome;
    engine().makeRequestFromUrl("/api/list", 0, 0, {}, nullptr, outcome.onSuccess(),
                                outcome.onFail());
    ASSERT_TRUE(loop().runUntil(
        [] { return sys::Application::shared().isNetworkActivityIndicatorVisible(); }));
    service.release("GET", "/api/list");
    waitFor(outcome);
    // The indicator need not go out in the same turn of the loop as the callback, so the test
    // waits for it instead of checking at once.
    ASSERT_TRUE(loop().runUntil(
        [] { return !sys::Application::shared().isNetworkActivityIndicatorVisible(); }));
}

// ---- Requests to a full URL.

TEST_F(HttpRequestEngineTest, FullUrlRequestSignsAndHandsOverAnyReplyUnread) {
    signIn("tok42");
    // This reply would sign the user out on the API road. Here errCode 1 is just data, and the
    // "text/plain" type does not stop the body from being decoded.
    service.reply("GET", "/stat/event", R"({"errCode":1,"errMsg":"请重新登录"})", 200,
                  "text/plain");
    Outcome outcome;
    HttpRequestEngine::requestWithUrl(service.baseUrl() + "/stat/event",
                                      sys::Dictionary{{"tag", "E1"}}, 0, outcome.onSuccess(),
                                      outcome.onFail());
    waitFor(outcome);
    loop().runUntilIdle();

    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.reply["errCode"].asInt(), 1);
    EXPECT_EQ(hint(), nullptr);
    const RecordedRequest request = service.lastRequest();
    EXPECT_EQ(request.queryValue("tag"), "E1");
    // The keys in order are device_os, sys_ver, tag, token and version. A full-URL request is
    // signed by the same rule as one to the API host.
    EXPECT_EQ(request.queryValue("s"), signatureOf("ios"
                                                   "8.1.2"
                                                   "E1"
                                                   "tok42"
                                                   "2.3.0"));
    // Well past the 1.5 s logout delay, so a logout scheduled from this reply would have happened
    // by now.
    clock().advance(2);
    EXPECT_TRUE(UserCenter::hasLogin());
}

TEST_F(HttpRequestEngineTest, FullUrlRequestFailureIsATransportFailure) {
    // The body would decode; it is the status 500 that makes this a failure. "Any decodable reply"
    // thus does not include HTTP errors.
    service.reply("POST", "/stat/event", "{}", 500);
    Outcome outcome;
    HttpRequestEngine::requestWithUrl(service.baseUrl() + "/stat/event", {}, 1, outcome.onSuccess(),
                                      outcome.onFail());
    waitFor(outcome);
    // A POST to a full URL fails with the load text, like a POST to the API host; the submit text
    // belongs to uploads.
    EXPECT_EQ(outcome.error, (sys::Error{kLoadFailed, 1001}));
    EXPECT_EQ(service.lastRequest().method, "POST");
}

}  // namespace
