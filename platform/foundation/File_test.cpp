#include "platform/foundation/File.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "testing/FileModes.h"
#include "testing/SandboxTest.h"

namespace {

using FileTest = testing::SandboxTest;

// The id of a process that has ended.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

void touch(const std::filesystem::path& path) {
    ASSERT_TRUE(sys::writeFileAtomically(path, "partial"));
}

unsigned modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

std::size_t entriesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                  std::filesystem::directory_iterator()));
}

TEST_F(FileTest, AtomicWriteReplacesContentWithExactPermissions) {
    using std::filesystem::perms;
    const auto dir = sandbox() / "a" / "b";
    const auto path = dir / "record";
    const mode_t previous = ::umask(077);  // the requested mode wins over the umask
    ASSERT_TRUE(sys::writeFileAtomically(
        path, sys::Data{1, 2, 3}, perms::owner_read | perms::owner_write | perms::group_read));
    ::umask(previous);
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(sys::readFile(path), (sys::Data{1, 2, 3}));

    ASSERT_TRUE(
        sys::writeFileAtomically(path, sys::Data{9}, perms::owner_read | perms::owner_write));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(sys::readFile(path), (sys::Data{9}));
    EXPECT_EQ(entriesIn(dir), 1u);  // no temporary left behind
}

// Under the usual umask (022) a write makes its file and the folders it needs its owner's
// alone; a folder that was there keeps its mode (it may be the person's, or shared).
TEST_F(FileTest, AWriteMakesItsFileAndMissingFoldersTheOwnersAlone) {
    const auto there = sandbox() / "there";
    std::filesystem::create_directories(there);
    std::filesystem::permissions(there, std::filesystem::perms(0755));
    const testing::UmaskScope usual(022);
    const auto path = there / "made" / "deeper" / "reply";
    ASSERT_TRUE(sys::writeFileAtomically(path, "his lists"));
    EXPECT_EQ(testing::modeOf(path), 0600u);
    EXPECT_EQ(testing::modeOf(there / "made"), 0700u);
    EXPECT_EQ(testing::modeOf(there / "made" / "deeper"), 0700u);
    EXPECT_EQ(testing::modeOf(there), 0755u);
}

// The name of the first file made in `dir` while `write` runs.
std::string firstMadeIn(const std::filesystem::path& dir, const std::function<void()>& write) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(::inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
    write();
    alignas(inotify_event) char events[4096];
    const ssize_t n = ::read(watch, events, sizeof events);
    ::close(watch);
    if (n <= 0) return {};
    return reinterpret_cast<const inotify_event*>(events)->name;
}

// A temporary file's name can be guessed ("<name>.tmp<pid>-<count>"): in a shared folder a
// link somebody left under the next one is not written through; the write takes another name.
TEST_F(FileTest, AWriteNeverGoesThroughWhatIsLeftUnderItsTemporaryName) {
    using std::filesystem::perms;
    const auto shared = sandbox() / "shared";
    std::filesystem::create_directories(shared);
    const auto theirs = sandbox() / "theirs";
    ASSERT_TRUE(sys::writeFileAtomically(theirs, "their text", perms(0644)));
    const auto path = shared / "picture";
    const std::string taken =
        firstMadeIn(shared, [&] { ASSERT_TRUE(sys::writeFileAtomically(path, "first")); });
    const std::size_t dash = taken.rfind('-');
    ASSERT_NE(dash, std::string::npos) << taken;
    const std::string next =
        taken.substr(0, dash + 1) + std::to_string(std::stoul(taken.substr(dash + 1)) + 1);
    std::filesystem::create_symlink(theirs, shared / next);

    ASSERT_TRUE(sys::writeFileAtomically(path, "second"));
    EXPECT_EQ(sys::readFile(path), (sys::Data{'s', 'e', 'c', 'o', 'n', 'd'}));
    EXPECT_EQ(sys::readFile(theirs), (sys::Data{'t', 'h', 'e', 'i', 'r', ' ', 't', 'e', 'x', 't'}));
    EXPECT_EQ(modeOf(theirs), 0644u);
    EXPECT_TRUE(std::filesystem::is_symlink(shared / next)) << "left as it was";
}

TEST_F(FileTest, FailedWriteLeavesNothingBehind) {
    const auto dir = sandbox() / "target-is-a-folder";
    std::filesystem::create_directories(dir / "inside");
    EXPECT_FALSE(sys::writeFileAtomically(dir, "text"));
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_EQ(entriesIn(sandbox()), 1u);
}

TEST_F(FileTest, ReadingAMissingFileGivesNone) {
    EXPECT_FALSE(sys::readFile(sandbox() / "missing"));
    ASSERT_TRUE(sys::writeFileAtomically(sandbox() / "empty", ""));
    EXPECT_EQ(sys::readFile(sandbox() / "empty"), sys::Data{});
}

TEST_F(FileTest, StaleTemporaryFilesOfKilledWritersAreRemoved) {
    const std::string ended = std::to_string(endedProcess());
    const std::string self = std::to_string(::getpid());
    const auto prefs = sandbox() / "Library" / "Preferences";
    const auto caches = sandbox() / "Library" / "Caches" / "images";
    const std::filesystem::path stale[] = {
        prefs / (".drapolix.plist.tmp" + ended + "-0"), caches / (".0a1b2c.tmp" + ended + "-17"),
        prefs / (".currentLoginUser.tmp" + self + "-3"),  // ours, but two hours old
    };
    const std::filesystem::path kept[] = {
        prefs / "drapolix.plist",
        prefs / (".drapolix.plist.tmp" + self + "-4"),  // a write of this process, in flight
        prefs / ".hidden",
        prefs / ("drapolix.plist.tmp" + ended + "-0"),  // not hidden: not ours
        prefs / (".drapolix.plist.tmp" + ended + "-x"),
        prefs / (".drapolix.plist.tmp-0"),
    };
    for (const auto& path : stale) touch(path);
    for (const auto& path : kept) touch(path);
    std::filesystem::last_write_time(
        stale[2], std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));

    EXPECT_EQ(sys::removeStaleTemporaryFiles(sandbox()), std::size(stale));
    for (const auto& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const auto& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

TEST_F(FileTest, MovingAsideNeverReplacesAnEarlierCopy) {
    const auto path = sandbox() / "store.plist";
    std::vector<std::filesystem::path> copies;
    for (const std::string content : {"first", "second", "third"}) {
        ASSERT_TRUE(sys::writeFileAtomically(path, content));
        const auto moved = sys::moveAside(path, "damaged");
        ASSERT_TRUE(moved);
        EXPECT_TRUE(moved->filename().string().starts_with("store.plist.damaged-"));
        EXPECT_EQ(sys::readFile(*moved), sys::Data(content.begin(), content.end()));
        copies.push_back(*moved);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(entriesIn(sandbox()), 3u);
    std::error_code error;
    EXPECT_FALSE(sys::moveAside(path, "damaged", &error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST_F(FileTest, ReadAndWriteFailuresSayWhy) {
    std::error_code error;
    EXPECT_FALSE(sys::readFile(sandbox() / "missing", &error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(sys::readFile(sandbox(), &error));
    EXPECT_EQ(error, std::errc::is_a_directory);
    std::filesystem::create_directories(sandbox() / "folder" / "inside");
    EXPECT_FALSE(sys::writeFileAtomically(sandbox() / "folder", "text",
                                          sys::kDefaultFilePermissions, &error));
    EXPECT_TRUE(error);
}

}  // namespace
