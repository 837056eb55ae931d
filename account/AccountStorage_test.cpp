/*
 * Checks the account record against real files in a sandbox: a round trip, a hand-written property
 * list, and files that are missing, damaged or impossible to read. The storage is a single shared
 * instance, so the tests first put values in memory where they need to prove that load() removed
 * or replaced them.
 */
#include "account/AccountStorage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "account/DamagedFileCases.h"
#include "platform/foundation/Log.h"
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
    // The mask leaves just the permission bits, and the exact comparison fails if the group or
    // others have any access.
    EXPECT_EQ(fs::status(AccountStorage::filePath()).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);

    // This empties only the memory. The file stays, so the values checked after load() can have
    // come from nowhere else.
    storage().resetForTesting();
    EXPECT_FALSE(storage().isLogin());
    storage().load();
    EXPECT_TRUE(storage().isLogin());
    EXPECT_EQ(storage().accessToken(), "tok");
    EXPECT_EQ(storage().tokenSecret(), "sec");
    EXPECT_EQ(storage().uid(), "42");
    EXPECT_EQ(storage().uname(), "阿明");
    // The avatar was never set; an empty text has to survive the round trip as empty.
    EXPECT_EQ(storage().avatar(), "");
    EXPECT_EQ(storage().gender(), 1);
}

// Pins the key names in the file. A round trip alone would still pass if a key were renamed in
// both save() and load().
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
    // The cases run in this order on one path: no file at all, a valid property list whose top
    // level is an array instead of a dictionary, and a folder in place of the file. The last one
    // first removes whatever the second left there.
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
        // Non-default values go in first, so an empty token and a gender of 0 afterwards prove
        // that load() cleared them.
        storage().setAccessToken("tok");
        storage().setGender(1);
        storage().load();
        EXPECT_FALSE(storage().isLogin());
        EXPECT_EQ(storage().gender(), 0);
    }
}

TEST_F(AccountStorageTest, ADamagedFileIsKeptAsideAndTheRecordStartsEmpty) {
    const fs::path file = AccountStorage::filePath();
    fs::create_directories(file.parent_path());
    for (const auto& [what, bytes] : accounttest::damagedContents()) {
        // Removes the copies of the previous round, so that the count of 1 below belongs to this
        // content alone.
        for (const fs::path& old : accounttest::keptAside(file)) fs::remove(old);
        ASSERT_TRUE(sys::writeFileAtomically(file, bytes));
        storage().setAccessToken("tok");
        // The capture starts before load() so that it sees the message naming the copy.
        sys::Log::Capture log;
        storage().load();
        EXPECT_FALSE(storage().isLogin()) << what;
        const auto kept = accounttest::keptAside(file);
        ASSERT_EQ(kept.size(), 1u) << what;
        // The copy must hold the damaged content byte for byte.
        EXPECT_EQ(sys::readFile(kept[0]), bytes) << what;
        EXPECT_TRUE(log.contains("kept as " + kept[0].filename().string())) << what;

        // The next save starts a fresh file; the copy stays.
        storage().setAccessToken("new");
        ASSERT_TRUE(storage().save());
        storage().load();
        EXPECT_EQ(storage().accessToken(), "new") << what;
        // Comparing the whole list of paths shows that the save and the second load neither added
        // a copy nor removed one.
        EXPECT_EQ(accounttest::keptAside(file), kept) << what;
    }
}

// Unlike damaged content, an unreadable path must stay in place: the folder is still there, no
// copy appears, and the log names the file.
TEST_F(AccountStorageTest, AFileThatCannotBeReadIsLeftAlone) {
    fs::create_directories(AccountStorage::filePath());  // a folder where the file should be
    sys::Log::Capture log;
    storage().load();
    EXPECT_FALSE(storage().isLogin());
    EXPECT_TRUE(fs::is_directory(AccountStorage::filePath()));
    EXPECT_TRUE(accounttest::keptAside(AccountStorage::filePath()).empty());
    EXPECT_TRUE(log.contains("cannot read AccountStorage.dat"))
        << testing::PrintToString(log.lines());
}

}  // namespace
