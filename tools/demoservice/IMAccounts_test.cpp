/*
 * Checks the naming, password and file-encoding rules on their own, then runs the whole service
 * beside a real XMPP server. The fixture shares one server data folder between the two processes:
 * the service writes account files there, and logsIn() asks the server whether it accepts them.
 * Sign-ins go over HTTP through post(), which signs each request and gathers the reply bodies, so
 * that a test can search them for a password that must not appear. Calling start() again restarts
 * the service over the same folders, which is how the tests look at what persists.
 */
#include "tools/demoservice/IMAccounts.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>
#include <regex>

#include "platform/foundation/Config.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/kits/im/XmppTransport.h"
#include "testing/ProsodyServer.h"
#include "testing/SandboxTest.h"
#include "tools/demoservice/DemoService.h"
#include "tools/demoservice/RequestSignature.h"

namespace demoservice {
namespace {

// Given both to the service and to the request signer in post(); the two must be equal for the
// service to accept a signature.
constexpr const char* kSigningSalt = "ImTestSalt";
constexpr double kLoginWait = 30;

// The password the client derives from the public account name and its built-in salt when the
// service sends none.
std::string derivedPassword(const std::string& name) {
    return sys::Digest::md5Hex(name + sys::Config::shared().get("im_password_salt")).substr(8, 16);
}

bool isPassword(const std::string& text) {
    // regex_match needs the whole text to fit, so 31 or 33 digits, or an upper-case one, fail.
    return std::regex_match(text, std::regex("[0-9a-f]{32}"));
}

// The same values the client's own derivation is pinned to.
TEST(IMAccountsTest, NamesDeriveAsTheClientDerivesThem) {
    // The MD5 of "abc" is 900150983cd24fb0d6963f7d28e17f72; dropping the first 8 and the last 8
    // digits leaves this name.
    EXPECT_EQ(IMAccounts::nameFor("abc"), "3cd24fb0d6963f7d");
    // An empty id stays empty instead of becoming a slice of the MD5 of no bytes, which would look
    // like a real account.
    EXPECT_EQ(IMAccounts::nameFor(""), "");
    EXPECT_EQ(IMAccounts::nameFor(666), IMAccounts::nameFor("666"));
}

TEST(IMAccountsTest, PasswordsAreRandom128BitHex) {
    const std::string first = IMAccounts::newPassword();
    EXPECT_TRUE(isPassword(first)) << first;
    EXPECT_NE(first, IMAccounts::newPassword());
}

TEST(IMAccountFilesTest, NamesAreEncodedAsTheServerEncodesThem) {
    // The escapes are the byte values in lower-case hex: "." is 2e, "-" is 2d and "_" is 5f.
    // Account names are hex digits, so they pass through unchanged.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"localhost", "localhost"},
        {"chat.example.com", "chat%2eexample%2ecom"},
        {"a-b_c", "a%2db%5fc"},
        {"3cd24fb0d6963f7d", "3cd24fb0d6963f7d"},
    };
    for (const auto& [name, encoded] : cases) {
        EXPECT_EQ(IMAccountFiles::encodedName(name), encoded) << name;
    }
    const IMAccountFiles files("/data", "chat.example.com");
    // The domain is encoded as a folder name too, while the dot of the ".dat" suffix is added
    // after encoding and stays plain.
    EXPECT_EQ(files.fileOf("ab12"), "/data/chat%2eexample%2ecom/accounts/ab12.dat");
}

// The service beside a real XMPP server, creating its accounts in the server's data folder.
class IMAccountsServiceTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // A fatal failure here returns before start(), and the test body is then not run.
        ASSERT_TRUE(server.isRunning());
        start();
    }

    void start() {
        // The old service is destroyed before the new one is built, so two never have the same
        // data folder open at once. On the first call there is nothing to reset.
        service.reset();
        DemoService::Options options;
        options.dataFolder = sandbox() / "service";
        options.signingSalt = kSigningSalt;
        options.imServer.emplace(server.dataFolder(), server.domain());
        service = std::make_unique<DemoService>(std::move(options));
    }

    // Whether the XMPP server lets the account log in with that password.
    bool logsIn(const std::string& name, const std::string& password) {
        sys::XmppTransport::Settings settings;
        settings.port = server.port();
        settings.domain = server.domain();
        sys::XmppTransport transport(settings);
        // Empty until the server answers, which keeps a refusal apart from no answer at all.
        std::optional<bool> accepted;
        transport.login(name, password, [&](std::optional<sys::Error> e) { accepted = !e; });
        // A login that gets no answer fails the test here, so an EXPECT_FALSE(logsIn(...)) cannot
        // pass merely because the server was silent.
        EXPECT_TRUE(loop().runUntil([&] { return accepted.has_value(); }, kLoginWait));
        return accepted.value_or(false);
    }

    sys::Value post(const std::string& path, RequestSignature::Plain plain,
                    const std::vector<std::string>& signedFirst = {}) {
        const RequestSignature signature(kSigningSalt);
        const auto s =
            signedFirst.empty() ? signature.sign(plain) : signature.signTwice(plain, signedFirst);
        // The parameters are copied from `plain`, and "s" is added only after signing, so the
        // signature does not cover itself.
        httplib::Params params(plain.begin(), plain.end());
        params.emplace("s", s.value_or(""));
        const auto result = httplib::Client("127.0.0.1", service->port()).Post(path, params);
        if (!result) return {};
        // Only replies that come through post() are gathered here; a request made directly with
        // httplib is not.
        replies += result->body;
        return sys::Json::decode(result->body).value_or(sys::Value());
    }

    // Signs in by phone with the code the log shows; the user dictionary of the reply.
    sys::Value signIn(const std::string& mobile) {
        // The capture has to begin before the code is requested, as the log line is written while
        // that request is handled.
        sys::Log::Capture log;
        post("/api/user/code", {{"mobile", mobile}}, {"mobile"});
        std::string code;
        for (const auto& line : log.lines()) {
            // The code is the last six characters of the line. If several lines match, the last
            // one wins.
            if (line.starts_with("code for " + mobile + ": ")) code = line.substr(line.size() - 6);
        }
        const sys::Value reply =
            post("/api/user/mobile_login", {{"mobile", mobile}, {"code", code}});
        EXPECT_EQ(reply["errCode"].asInt(), 200) << sys::Json::encode(reply);
        return reply["data"];
    }

    // Declared before the service so that it is destroyed after it: the server's folder outlives
    // the service that writes there.
    testing::ProsodyServer server;
    std::unique_ptr<DemoService> service;
    // Every reply body, to look for what must never leave the service.
    std::string replies;
};

TEST_F(IMAccountsServiceTest,
       SignInRepliesCarryAnIMPasswordTheServerAcceptsInsteadOfTheDerivedOne) {
    const sys::Value seeded = signIn("13800000001");
    const sys::Value fresh = signIn("13700000042");
    // The same number a second time must find the same user and give the password already issued,
    // not a new one.
    const sys::Value again = signIn("13700000042");
    for (const sys::Value* user : {&seeded, &fresh}) {
        const std::string uid = (*user)["uid"].asString();
        const std::string password = (*user)["im_password"].asString();
        const std::string name = IMAccounts::nameFor(uid);
        ASSERT_TRUE(isPassword(password)) << uid;
        EXPECT_TRUE(logsIn(name, password)) << uid;
        // The derived password can be worked out by anyone who knows the public name, so the
        // server has to refuse it.
        EXPECT_FALSE(logsIn(name, derivedPassword(name))) << uid;
    }
    EXPECT_EQ(seeded["uid"].asString(), "1001");
    EXPECT_NE(seeded["im_password"].asString(), fresh["im_password"].asString());
    EXPECT_EQ(again["im_password"].asString(), fresh["im_password"].asString());

    // The WeChat sign-in of a new user too, with what WeChat granted.
    const auto grant = sys::Json::decode(
        httplib::Client("127.0.0.1", service->port()).Get("/sns/oauth2/access_token?code=c")->body);
    ASSERT_TRUE(grant);
    // This account is created while the server is running, so the login below also shows that the
    // server picks up a new file without a restart.
    const sys::Value weChat = post("/api/user/weixin_login",
                                   {{"nickname", "微信用户"},
                                    {"access_token", (*grant)["access_token"].asString()},
                                    {"openid", (*grant)["openid"].asString()}},
                                   {"avatar", "unionid", "province", "city", "nickname"})["data"];
    const std::string weChatName = IMAccounts::nameFor(weChat["uid"].asString());
    EXPECT_TRUE(logsIn(weChatName, weChat["im_password"].asString()));

    // The notice account's password works and never leaves the service.
    const IMAccount system = service->systemIMAccount();
    EXPECT_EQ(system.name, IMAccounts::nameFor("666"));
    EXPECT_TRUE(logsIn(system.name, system.password));
    EXPECT_FALSE(logsIn(system.name, derivedPassword(system.name)));
    // Checked last, when `replies` holds the bodies of all the sign-ins above.
    EXPECT_EQ(replies.find(system.password), std::string::npos);
}

TEST_F(IMAccountsServiceTest, PasswordsLastAcrossRestartsAndEverySeededPersonHasOne) {
    const std::vector<IMAccount> before = service->seededIMAccounts();
    ASSERT_GE(before.size(), 2u);
    std::set<std::string> passwords;
    for (const IMAccount& person : before) {
        EXPECT_EQ(person.name, IMAccounts::nameFor(person.uid));
        EXPECT_FALSE(person.nickname.empty());
        EXPECT_TRUE(isPassword(person.password));
        passwords.insert(person.password);
    }
    // A set drops duplicates, so equal sizes mean that no two people share a password.
    EXPECT_EQ(passwords.size(), before.size()) << "one password each";

    start();
    const std::vector<IMAccount> after = service->seededIMAccounts();
    ASSERT_EQ(after.size(), before.size());
    // Compared by position, which works because seeded() keeps the order of users.json.
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].password, before[i].password);
    EXPECT_TRUE(logsIn(after.back().name, after.back().password));
}

// An account's file is written when the server lacks it or has another password in it, never
// again at each start or sign-in: the server keeps the password's hashes in it after the first
// login, and every start rewrote and synced every file before it listened.
TEST_F(IMAccountsServiceTest, AccountFilesAreWrittenOnlyWhenTheyChanged) {
    const IMAccountFiles files(server.dataFolder(), server.domain());
    const IMAccount man = service->seededIMAccounts().front();
    const IMAccount goddess = service->seededIMAccounts().back();
    // This login makes the server replace the password in the file by hashes. Without it the file
    // would still hold the text the service writes, and a needless rewrite would leave the same
    // bytes and go unnoticed.
    ASSERT_TRUE(logsIn(man.name, man.password));
    const auto hashed = sys::readFile(files.fileOf(man.name));
    ASSERT_TRUE(hashed);
    ASSERT_EQ(std::string(hashed->begin(), hashed->end()).find(man.password), std::string::npos)
        << "the server keeps hashes";
    // The store still records this account as written with the current password, so only the check
    // that the file exists can bring it back.
    std::filesystem::remove(files.fileOf(goddess.name));

    start();
    EXPECT_EQ(sys::readFile(files.fileOf(man.name)), hashed) << "left as the server keeps it";
    EXPECT_TRUE(logsIn(goddess.name, goddess.password)) << "a missing file is written again";
    signIn("13800000001");
    EXPECT_EQ(sys::readFile(files.fileOf(man.name)), hashed) << "a sign-in leaves it too";
    EXPECT_TRUE(logsIn(man.name, man.password));
}

TEST_F(IMAccountsServiceTest, AnyPasswordSurvivesTheAccountFile) {
    const IMAccountFiles files(server.dataFolder(), server.domain());
    // Holds what could end a Lua string or table early: both quotes, a backslash, "]]", ";" and
    // "}". The double quote before the 5 becomes \034, giving \0345; with all three digits of the
    // escape used, the 5 stays a character of its own.
    const std::string odd = R"(pa"5ss\wo'rd]] ;})";
    files.write("oddone", odd);
    EXPECT_TRUE(logsIn("oddone", odd));
    // "pa" is what would be left of the password if its double quote ended the literal.
    EXPECT_FALSE(logsIn("oddone", "pa"));
}

}  // namespace
}  // namespace demoservice
