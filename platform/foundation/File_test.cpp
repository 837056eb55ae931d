#include "platform/foundation/File.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "testing/FileModes.h"
#include "testing/SandboxTest.h"

namespace {

// The flushes to disk (fsync) this process asks for while a Flushes lives, each with whether
// the watched file then held the bytes being written. No power is cut in a test: what it can
// see is which files and folders are flushed, in what order, and what a failed flush does.
class Flushes {
public:
    struct Flush {
        std::filesystem::path what;
        bool watchedWritten;
        bool operator==(const Flush&) const = default;
    };

    Flushes(std::filesystem::path watched, std::string written)
        : watched_(std::move(watched)), written_(written.begin(), written.end()) {
        active_ = this;
    }
    ~Flushes() { active_ = nullptr; }
    Flushes(const Flushes&) = delete;
    Flushes& operator=(const Flushes&) = delete;

    // Flushes of folders fail with `code` from now on (0: none fails).
    void failFoldersWith(int code) { folderFailure_ = code; }
    const std::vector<Flush>& seen() const { return seen_; }

    // What a flush of `fd` does while one lives: recorded, and refused when asked to.
    static bool allows(int fd) {
        if (!active_) return true;
        return active_->record(fd);
    }

private:
    bool record(int fd) {
        std::error_code ec;
        const auto what = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
        seen_.push_back({what, sys::readFile(watched_) == written_});
        if (folderFailure_ == 0 || !std::filesystem::is_directory(what, ec)) return true;
        errno = folderFailure_;
        return false;
    }

    static inline Flushes* active_ = nullptr;
    std::filesystem::path watched_;
    sys::Data written_;
    int folderFailure_ = 0;
    std::vector<Flush> seen_;
};

}  // namespace

// The C library's fsync, seen first by the test: the code under test calls it by name, and
// this program's own definition stands in front of the library's.
extern "C" int fsync(int fd) {
    if (!Flushes::allows(fd)) return -1;
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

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

// The new content is flushed before it takes the name, and the name (with every folder made
// for it) after: once the write has said yes, a power cut leaves the file, whole, under its
// name.
TEST_F(FileTest, AWriteIsOnDiskWithItsNameWhenItReturns) {
    struct Case {
        const char* there;  // the folder that exists before the write
        const char* file;
        std::vector<const char*> foldersFlushed;
    };
    const Case cases[] = {
        {"kept", "kept/record", {"kept"}},
        {"kept", "kept/made/deeper/record", {"kept/made/deeper", "kept/made", "kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto root = std::filesystem::canonical(sandbox());
        std::filesystem::remove_all(root / c.there);
        std::filesystem::create_directories(root / c.there);
        const auto path = root / c.file;
        if (std::filesystem::exists(path.parent_path())) {
            ASSERT_TRUE(sys::writeFileAtomically(path, "old"));
        }
        Flushes flushes(path, "new");
        ASSERT_TRUE(sys::writeFileAtomically(path, "new"));

        std::vector<Flushes::Flush> expected;
        for (const char* folder : c.foldersFlushed) expected.push_back({root / folder, true});
        ASSERT_EQ(flushes.seen().size(), expected.size() + 1);
        const Flushes::Flush& content = flushes.seen().front();
        EXPECT_EQ(content.what.parent_path(), path.parent_path());
        EXPECT_TRUE(content.what.filename().string().starts_with(".record.tmp"));
        EXPECT_FALSE(content.watchedWritten) << "flushed before it takes the name";
        EXPECT_EQ(std::vector(flushes.seen().begin() + 1, flushes.seen().end()), expected);
    }
}

// A folder that cannot be flushed after the rename is a failed write: the caller must not
// commit anything that names the file as if it were safely there.
TEST_F(FileTest, AFolderThatCannotBeFlushedFailsTheWrite) {
    const auto path = sandbox() / "stored" / "file";
    Flushes flushes(path, "bytes");
    flushes.failFoldersWith(EIO);
    std::error_code error;
    EXPECT_FALSE(sys::writeFileAtomically(path, "bytes", sys::kDefaultFilePermissions, &error));
    EXPECT_EQ(error, std::errc::io_error);
    EXPECT_EQ(sys::readFile(path), (sys::Data{'b', 'y', 't', 'e', 's'})) << "renamed already";
    EXPECT_EQ(entriesIn(path.parent_path()), 1u) << "no temporary left behind";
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
