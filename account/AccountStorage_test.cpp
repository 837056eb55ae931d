#include "account/AccountStorage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/foundation/Plist.h"
#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;

class AccountStorageTest : public testing::SandboxTest {
protected:
    static AccountStorage& storage() { return AccountStorage::sharedInstance(); }
};

TEST_F(AccountStorageTest, SavesOwnerOnlyAndLoadsBack) {
    storage().setAccessToken("tok");
    storage().setTokenSecret("sec");
    storage().setUid("42");
    storage().setUname("阿明");
    storage().setGender(1);
    ASSERT_TRUE(storage().save());
    EXPECT_EQ(fs::status(AccountStorage::filePath()).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);

    storage().resetForTesting();
    EXPECT_FALSE(storage().isLogin());
    storage().load();
    EXPECT_TRUE(storage().isLogin());
    EXPECT_EQ(storage().accessToken(), "tok");
    EXPECT_EQ(storage().tokenSecret(), "sec");
    EXPECT_EQ(storage().uid(), "42");
    EXPECT_EQ(storage().uname(), "阿明");
    EXPECT_EQ(storage().avatar(), "");
    EXPECT_EQ(storage().gender(), 1);
}

TEST_F(AccountStorageTest, ReadsAFileWrittenByHandUnderItsKeyNames) {
    fs::create_directories(AccountStorage::filePath().parent_path());
    std::ofstream(AccountStorage::filePath()) << R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>accessToken</key><string>t1</string>
  <key>tokenSecret</key><string>s2</string>
  <key>uid</key><string>u3</string>
  <key>uname</key><string>名字</string>
  <key>avatar</key><string>http://a/4.jpg</string>
  <key>signature</key><string>签名</string>
  <key>gender</key><integer>0</integer>
  <key>pageFlag</key><string>p5</string>
</dict></plist>)";
    storage().load();
    EXPECT_EQ(storage().accessToken(), "t1");
    EXPECT_EQ(storage().tokenSecret(), "s2");
    EXPECT_EQ(storage().uid(), "u3");
    EXPECT_EQ(storage().uname(), "名字");
    EXPECT_EQ(storage().avatar(), "http://a/4.jpg");
    EXPECT_EQ(storage().signature(), "签名");
    EXPECT_EQ(storage().gender(), 0);
    EXPECT_EQ(storage().pageFlag(), "p5");
}

TEST_F(AccountStorageTest, LoadEmptiesTheRecordWhenTheFileIsMissingOrUnreadable) {
    const std::function<void()> damages[] = {
        [] {},
        [] {
            ASSERT_TRUE(sys::Plist::write(AccountStorage::filePath(), sys::Value::array({"x"})));
        },
        [] {
            fs::remove(AccountStorage::filePath());
            fs::create_directories(AccountStorage::filePath());
        },
    };
    for (const auto& damage : damages) {
        damage();
        storage().setAccessToken("tok");
        storage().setGender(1);
        storage().load();
        EXPECT_FALSE(storage().isLogin());
        EXPECT_EQ(storage().gender(), 0);
    }
}

}  // namespace
