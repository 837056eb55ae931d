/*
 * Checks which source wins for a setting, when config.json is read again, and that bad content
 * neither breaks the defaults nor leaks into the log. The tests share the one Config instance, so
 * the fixture clears the environment variables around each test, and writeConfig() drops the
 * cached settings after replacing the file.
 */
#include "platform/foundation/Config.h"

#include <cctype>
#include <cstdlib>

#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "testing/SandboxTest.h"

namespace {

using sys::Config;

class ConfigTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        clearEnvironment();
        SandboxTest::SetUp();
    }
    void TearDown() override {
        clearEnvironment();
        SandboxTest::TearDown();
    }
    // Lists the variables the tests set or depend on; a test that uses another key's variable has
    // to add it here, or a value from the caller's shell could change the result.
    static void clearEnvironment() {
        for (const char* name : {"DRAPOLIX_API_HOST", "DRAPOLIX_STATISTICS_HOST",
                                 "DRAPOLIX_SIGNING_SALT", "DRAPOLIX_WECHAT_APP_ID"}) {
            ::unsetenv(name);
        }
    }
    void writeConfig(std::string_view json) {
        // ASSERT_TRUE returns from this helper only: after a failed write the reset is skipped and
        // the calling test goes on.
        ASSERT_TRUE(sys::writeFileAtomically(sandbox() / "config.json", json));
        Config::shared().resetForTesting();
    }
};

TEST_F(ConfigTest, DefaultsWithoutAFile) {
    EXPECT_EQ(Config::shared().apiHost(), "http://127.0.0.1:8080");
    EXPECT_EQ(Config::shared().statisticsHost(), "http://127.0.0.1:8080");
    const std::string salt = Config::shared().signingSalt();
    EXPECT_EQ(salt.size(), 12u);
    for (const char c : salt) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << salt;
    EXPECT_EQ(Config::shared().get("wechat_app_id", "fallback"), "fallback");
    EXPECT_FALSE(Config::shared().find("wechat_app_id"));
}

TEST_F(ConfigTest, FileThenEnvironmentThenTestOverride) {
    writeConfig(R"({"api_host":"http://10.0.0.1","wechat_app_id":"wx123","count":3})");
    EXPECT_EQ(Config::shared().apiHost(), "http://10.0.0.1");
    EXPECT_EQ(Config::shared().get("wechat_app_id"), "wx123");
    // The value 3 is a JSON number, so it is skipped while the strings beside it are kept.
    EXPECT_FALSE(Config::shared().find("count"));  // only strings are settings
    EXPECT_EQ(Config::shared().statisticsHost(), "http://127.0.0.1:8080");

    ::setenv("DRAPOLIX_API_HOST", "http://env-host", 1);
    ::setenv("DRAPOLIX_WECHAT_APP_ID", "", 1);  // empty counts as unset
    // No reset is needed after setenv(), because the environment is consulted before the cached
    // file on every lookup.
    EXPECT_EQ(Config::shared().apiHost(), "http://env-host");
    EXPECT_EQ(Config::shared().get("wechat_app_id"), "wx123");

    Config::shared().setForTesting("api_host", "http://override");
    EXPECT_EQ(Config::shared().apiHost(), "http://override");
}

TEST_F(ConfigTest, FileIsReadOnceUntilReset) {
    writeConfig(R"({"api_host":"http://first"})");
    EXPECT_EQ(Config::shared().apiHost(), "http://first");
    // Written directly, not through writeConfig(), whose reset would hide the caching under test.
    ASSERT_TRUE(
        sys::writeFileAtomically(sandbox() / "config.json", R"({"api_host":"http://second"})"));
    EXPECT_EQ(Config::shared().apiHost(), "http://first");
    Config::shared().resetForTesting();
    EXPECT_EQ(Config::shared().apiHost(), "http://second");
}

TEST_F(ConfigTest, ABadFileMeansDefaultsAndLogsNoValues) {
    // Three ways to be unusable: broken JSON, valid JSON that is an array, and an empty file.
    for (const char* content : {"{not json", "[\"http://secret\"]", ""}) {
        // Capturing has to start before the lookup below, which is what loads the file and logs
        // the complaint.
        sys::Log::Capture log;
        writeConfig(content);
        EXPECT_EQ(Config::shared().apiHost(), "http://127.0.0.1:8080") << content;
        EXPECT_FALSE(log.contains("secret"));
    }
    sys::Log::Capture log;
    // One bad entry does not discard the file: app_key is ignored with a log line, while the salt
    // beside it still takes effect.
    writeConfig(R"({"signing_salt":"TopSecret123","app_key":42})");
    EXPECT_EQ(Config::shared().signingSalt(), "TopSecret123");
    (void)Config::shared().get("app_key");
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("TopSecret"), std::string::npos);
}

}  // namespace
