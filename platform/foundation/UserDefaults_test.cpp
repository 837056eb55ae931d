/*
 * Exercises the settings store through its public methods, against a real file in a sandbox
 * folder. Most tests change something, call relaunch() to make the store forget its memory, and
 * read again, which tells what reached the disk from what was only held in memory. Failures are
 * provoked through the operating system: file modes with root's override taken away, a folder in
 * place of the file, a file-size limit, and damaged contents. Log::Capture checks the reasons
 * reported, and keptAside() shows whether a file was moved away.
 */
#include "platform/foundation/UserDefaults.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/TestReset.h"
#include "testing/FileReplacements.h"
#include "testing/SandboxTest.h"

namespace {

using sys::UserDefaults;
using sys::Value;

// Works on the one shared store, so relaunch() is what separates one simulated launch from the
// next: it runs the registered resets, among them the store's own, and leaves the files alone.
class UserDefaultsTest : public testing::SandboxTest {
protected:
    static UserDefaults& defaults() { return UserDefaults::standard(); }
    // Asked of Paths on each call, so it follows a change of root.
    static std::filesystem::path file() { return sys::Paths::preferences() / "drapolix.plist"; }
    // What a fresh launch would see.
    static void relaunch() { sys::TestReset::resetAll(); }
};

TEST_F(UserDefaultsTest, EveryChangeIsOnDiskWhenTheSetterReturns) {
    defaults().setBool(true, "CONFIG_SHAKE");
    defaults().setString("13800000000", "phone");
    defaults().setObject(Value::array({"a", "b"}), "history");
    defaults().setObject(sys::Date{1700000000}, "AlertDate");

    // Read past the store, before any relaunch or synchronize, so a write put off until later
    // would fail here.
    const auto onDisk = sys::Plist::read(file());
    ASSERT_TRUE(onDisk);
    EXPECT_EQ((*onDisk)["phone"].asString(), "13800000000");

    relaunch();
    EXPECT_TRUE(defaults().boolForKey("CONFIG_SHAKE"));
    EXPECT_EQ(defaults().stringForKey("phone"), "13800000000");
    EXPECT_EQ(defaults().objectForKey("history"), Value::array({"a", "b"}));
    EXPECT_EQ(defaults().dateForKey("AlertDate"), sys::Date{1700000000});
    EXPECT_TRUE(defaults().synchronize());

    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode carries besides the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsTest, TypedReadsConvertLikeThePlatform) {
    struct Case {
        Value stored;
        bool asBool;
        std::int64_t asInteger;
        std::optional<std::string> asString;
    };
    // Columns are the stored value and its reading as boolean, integer and text. "YES" is true but
    // has no leading digits, so its integer is 0. "  42abc" gives 42 from the digits after the
    // blanks, while its text stays whole. Twenty nines do not fit and stop at INT64_MAX. 2.75 is
    // true because it is not zero, and truncates to 2.
    const Case cases[] = {
        {Value("YES"), true, 0, "YES"},
        {Value("true"), true, 0, "true"},
        {Value("1"), true, 1, "1"},
        {Value("0001"), true, 1, "0001"},
        {Value("  42abc"), true, 42, "  42abc"},
        {Value("-7"), true, -7, "-7"},
        {Value("no"), false, 0, "no"},
        {Value("0"), false, 0, "0"},
        {Value(""), false, 0, ""},
        {Value("99999999999999999999"), true, INT64_MAX, "99999999999999999999"},
        {Value(true), true, 1, "1"},
        {Value(0), false, 0, "0"},
        {Value(2.75), true, 2, "2.75"},
        {Value::array({1}), false, 0, std::nullopt},
        {Value(), false, 0, std::nullopt},
    };
    // All rows share the key "k". The last one sets none, which removes what the array row stored,
    // so it checks the answers for a missing key.
    for (const auto& c : cases) {
        defaults().setObject(c.stored, "k");
        EXPECT_EQ(defaults().boolForKey("k"), c.asBool) << c.stored.description();
        EXPECT_EQ(defaults().integerForKey("k"), c.asInteger) << c.stored.description();
        EXPECT_EQ(defaults().stringForKey("k"), c.asString) << c.stored.description();
    }
    // The leading blank is skipped and reading stops at the x.
    defaults().setString(" 2.5x", "d");
    EXPECT_DOUBLE_EQ(defaults().doubleForKey("d"), 2.5);
}

// Covers both ways to drop a key. The count of 0 after the relaunch shows that the keys left the
// file and not just memory.
TEST_F(UserDefaultsTest, RemovingAndSettingNoneForgetTheKeyDurably) {
    defaults().setInteger(5, "a");
    defaults().setInteger(6, "b");
    defaults().removeObjectForKey("a");
    defaults().setObject(Value(), "b");
    relaunch();
    EXPECT_TRUE(defaults().objectForKey("a").isNone());
    EXPECT_TRUE(defaults().objectForKey("b").isNone());
    EXPECT_EQ(defaults().dictionaryRepresentation().count(), 0u);
}

TEST_F(UserDefaultsTest, SettingWhatIsStoredAlreadyLeavesTheFileAlone) {
    defaults().setBool(true, "introHomeOfMensVC");
    defaults().setObject(Value::array({"a", Value(2)}), "history");
    defaults().setInteger(1, "count");
    // A second name for the file as it is: a write replaces the file, and the old one stays
    // apart under this name (its inode cannot be given to the new one).
    const auto kept = sandbox() / "kept-name";
    std::filesystem::create_hard_link(file(), kept);
    // equivalent() is true while both names lead to the same inode, so it turns false once a write
    // has put a new file under the store's name.
    const auto written = [&] { return !std::filesystem::equivalent(file(), kept); };

    relaunch();  // what a launch reads back
    defaults().setBool(true, "introHomeOfMensVC");
    defaults().setObject(Value::array({"a", Value(2)}), "history");
    // Removing a key that is not there must not cause a write either.
    defaults().removeObjectForKey("never-set");
    EXPECT_TRUE(defaults().synchronize());
    EXPECT_FALSE(written()) << "nothing changed";

    // Equal numbers of another kind are a change: the file keeps the kind.
    defaults().setDouble(1.0, "count");
    EXPECT_TRUE(written());
    relaunch();
    // Asks for the kind, because an equality check would accept the integer 1 as well.
    EXPECT_TRUE(defaults().objectForKey("count").isDouble());
}

// A file an earlier version left readable to others is closed by the next launch that uses
// it, also by one that changes nothing (and so writes nothing).
TEST_F(UserDefaultsTest, AFileLeftOpenIsClosedByEveryLaunchThatUsesIt) {
    // The first three launches change nothing, so no write can set the mode for them and loading
    // has to do it. The last adds a key and does write.
    const std::vector<std::function<void()>> launches = {
        [] { defaults().boolForKey("introHomeOfMensVC"); },
        [] { defaults().setBool(true, "introHomeOfMensVC"); },
        [] { defaults().synchronize(); },
        [] { defaults().setBool(false, "other"); },
    };
    defaults().setBool(true, "introHomeOfMensVC");
    for (std::size_t i = 0; i < launches.size(); ++i) {
        // Opened again in each round, since the launch before has just closed it.
        std::filesystem::permissions(file(), std::filesystem::perms(0644),
                                     std::filesystem::perm_options::replace);
        // Without this the store would count as loaded and would not look at the file's mode
        // again.
        relaunch();
        launches[i]();
        EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(file()).permissions()), 0600u)
            << "launch " << i;
    }
}

TEST_F(UserDefaultsTest, ValuesSetTogetherAreWrittenInOneGo) {
    defaults().setString("kept", "k");
    // Created after the first setString, so that write is not in the count.
    testing::FileReplacements writes(file());
    // Two new keys and one removal, given as none, must together replace the file once.
    EXPECT_TRUE(defaults().setObjects(
        {{"introHomeOfMensVC", true}, {"introHomeOfMensVCuid42", true}, {"k", sys::Value()}}));
    EXPECT_EQ(writes.count(), 1);
    EXPECT_TRUE(defaults().setObjects({{"introHomeOfMensVC", true}}));
    EXPECT_EQ(writes.count(), 1) << "nothing changed";
    // One value that cannot be stored refuses them all.
    EXPECT_FALSE(defaults().setObjects({{"count", 3}, {"x", sys::Value::null()}}));
    EXPECT_EQ(writes.count(), 1);

    relaunch();
    EXPECT_TRUE(defaults().boolForKey("introHomeOfMensVC"));
    EXPECT_TRUE(defaults().boolForKey("introHomeOfMensVCuid42"));
    EXPECT_TRUE(defaults().objectForKey("k").isNone());
    EXPECT_TRUE(defaults().objectForKey("count").isNone());
}

TEST_F(UserDefaultsTest, NullIsRefusedAndTheStoreKeepsItsValue) {
    defaults().setString("kept", "k");
    // The null sits one level down, so the check has to look inside containers. The old value must
    // survive in memory and, after the relaunch, on disk.
    EXPECT_FALSE(defaults().setObject(Value::dictionary({{"x", Value::null()}}), "k"));
    EXPECT_EQ(defaults().stringForKey("k"), "kept");
    relaunch();
    EXPECT_EQ(defaults().stringForKey("k"), "kept");
}

// Checks both directions: changing an array that was read, and changing an array after it was
// stored. A shared array would give a count of 2 in either case.
TEST_F(UserDefaultsTest, ReturnedContainersAreCopies) {
    defaults().setObject(Value::array({"a"}), "history");
    const Value read = defaults().objectForKey("history");
    read.asArray()->push_back("b");
    EXPECT_EQ(defaults().objectForKey("history").count(), 1u);

    const Value stored = Value::array({"x"});
    defaults().setObject(stored, "other");
    stored.asArray()->push_back("y");
    EXPECT_EQ(defaults().objectForKey("other").count(), 1u);
}

// Files left in the preferences folder besides the store.
std::vector<std::string> keptAside() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sys::Paths::preferences())) {
        const std::string name = entry.path().filename().string();
        if (name != "drapolix.plist") names.push_back(name);
    }
    return names;
}

TEST_F(UserDefaultsTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    // The length is passed because the bytes contain zeros, and a constructor given just the
    // pointer would stop at the first one.
    const std::string keyWithNul(
        "bplist00\xD1\x01\x02\x62\x00\x61\x00\x00\x51x"
        "\x08\x0B\x10\0\0\0\0\0\0\x01\x01\0\0\0\0\0\0\0\x03"
        "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x12",
        53);
    // The third case is a well-formed list, refused because its root is an array and not a
    // dictionary.
    const std::string cases[] = {"bplist00 truncated", keyWithNul, "<plist><array/></plist>", ""};
    for (const std::string& junk : cases) {
        relaunch();
        // Clears the file that the previous round moved aside, so exactly one is expected below.
        std::filesystem::remove_all(sys::Paths::preferences());
        ASSERT_TRUE(sys::writeFileAtomically(file(), junk));
        // Must exist before the first use of the store, because that use loads the file and logs
        // the damage.
        sys::Log::Capture log;
        EXPECT_TRUE(defaults().objectForKey("anything").isNone());
        const auto kept = keptAside();
        ASSERT_EQ(kept.size(), 1u) << junk;
        EXPECT_TRUE(kept[0].starts_with("drapolix.plist.damaged-")) << kept[0];
        // The moved file must hold the same bytes as before, so its contents can still be
        // recovered.
        EXPECT_EQ(sys::readFile(sys::Paths::preferences() / kept[0]),
                  sys::Data(junk.begin(), junk.end()));
        EXPECT_TRUE(log.contains("kept as " + kept[0])) << junk;

        // The empty store must be usable at once. The relaunch then reads a good file, so nothing
        // more is moved aside.
        EXPECT_TRUE(defaults().setObject(true, "CONFIG_VOICE"));
        relaunch();
        EXPECT_TRUE(defaults().boolForKey("CONFIG_VOICE"));
        EXPECT_EQ(keptAside(), kept);
    }
}

TEST_F(UserDefaultsTest, TextThatIsNotUtf8IsRefusedAndEverySettingSurvives) {
    defaults().setString("13800000000", "phone");
    sys::Log::Capture log;
    // 0xE9 announces a sequence of three bytes, but the "n" after it, 0x6E, is not a continuation
    // byte.
    EXPECT_FALSE(defaults().setObject(Value("\xE9nt"), "name"));
    // The same bytes as a key inside a nested dictionary, which must be checked like a value.
    EXPECT_FALSE(defaults().setObject(Value::dictionary({{"\xE9nt", 1}}), "nested"));
    EXPECT_TRUE(log.contains("refused a value for \"name\""));
    relaunch();
    EXPECT_EQ(defaults().stringForKey("phone"), "13800000000");
    EXPECT_TRUE(defaults().objectForKey("name").isNone());
    // Had the bad text been written, the next launch would find a damaged file and move it aside,
    // taking the phone number with it.
    EXPECT_TRUE(keptAside().empty());
}

// Root ignores file modes; this takes that power away from the calling thread while it lives.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride() {
        // This layout of the capability call uses two data blocks of 32 bits each, which is why
        // the arrays have two elements. The header's pid stays 0, meaning the calling thread.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // Both capabilities have numbers below 32, so their bits are in the first block. They
        // leave the effective set only; the permitted set keeps them, which lets the destructor
        // raise them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &header_, reduced);
    }
    ~WithoutPermissionOverride() { ::syscall(SYS_capset, &header_, saved_); }
    // A copy would put the capabilities back when it ends, while the original is still meant to
    // hold them down.
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
};

TEST_F(UserDefaultsTest, AFileThatCannotBeReadIsNeitherDamagedNorOverwritten) {
    defaults().setString("13800000000", "phone");
    const auto before = sys::readFile(file());
    ASSERT_TRUE(before);
    {
        // Declared first in the block, so it outlasts the log capture and every use of the store
        // inside.
        const WithoutPermissionOverride asAnyUser;
        std::filesystem::permissions(file(), std::filesystem::perms::none);
        // The store still holds the phone number in memory; only after forgetting it does the next
        // use have to open the file.
        relaunch();
        sys::Log::Capture log;
        EXPECT_TRUE(defaults().objectForKey("phone").isNone());
        EXPECT_FALSE(defaults().setObject(Value("other"), "phone"));
        EXPECT_FALSE(defaults().synchronize());
        EXPECT_TRUE(log.contains("cannot read drapolix.plist (Permission denied)"));
        // Given back before the block ends, so the comparison below can read the file without
        // special rights.
        std::filesystem::permissions(
            file(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    EXPECT_EQ(sys::readFile(file()), before);
    EXPECT_TRUE(keptAside().empty());
    // Once it can be read again, the next use reads it.
    EXPECT_EQ(defaults().stringForKey("phone"), "13800000000");

    // A folder where the file should be is out of reach too, not damaged.
    relaunch();
    std::filesystem::remove(file());
    std::filesystem::create_directory(file());
    EXPECT_FALSE(defaults().setObject(Value("x"), "phone"));
    // Neither moving it aside nor writing over it may have touched the folder.
    EXPECT_TRUE(std::filesystem::is_directory(file()));
    EXPECT_TRUE(keptAside().empty());
}

TEST_F(UserDefaultsTest, AFailedWriteIsReportedWithTheReason) {
    defaults().setString("first", "k");
    const auto before = sys::readFile(file());
    // A file-size limit makes the write fail even for root.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored because its default action ends the process; ignored, it lets the write
    // return an error instead.
    rlimit previousLimit{};
    ::getrlimit(RLIMIT_FSIZE, &previousLimit);
    rlimit limit = previousLimit;
    // Just the soft limit goes down, to 16 bytes, which a value of 100 characters cannot fit in.
    // The hard limit stays, so the old one can be restored without privileges.
    limit.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    sys::Log::Capture log;
    // The result is kept and checked later, because the limit covers every file this process
    // writes, the test's own output included.
    const bool written = defaults().setObject(Value(std::string(100, 'x')), "k");
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_TRUE(log.contains("File too large")) << testing::PrintToString(log.lines());
    // The failed write must leave the earlier file complete, not cut off at the limit.
    EXPECT_EQ(sys::readFile(file()), before);
    // The change is kept in memory and written by the next synchronize.
    EXPECT_EQ(defaults().stringForKey("k"), std::string(100, 'x'));
    // No new change is made here; the store remembers that its last write failed.
    EXPECT_TRUE(defaults().synchronize());
    relaunch();
    EXPECT_EQ(defaults().stringForKey("k"), std::string(100, 'x'));
}

TEST_F(UserDefaultsTest, EachSandboxHasItsOwnStore) {
    defaults().setString("first", "k");
    const auto other = sandbox() / "other-root";
    // Moving the root is not enough by itself: the store works out its path when it loads, so a
    // relaunch has to follow.
    sys::Paths::setRootForTesting(other);
    relaunch();
    EXPECT_TRUE(defaults().objectForKey("k").isNone());
    sys::Paths::setRootForTesting(sandbox());
    relaunch();
    // The first file was left alone while the other root was in use.
    EXPECT_EQ(defaults().stringForKey("k"), "first");
}

}  // namespace
