#include "platform/foundation/File.h"

#include <sys/stat.h>

#include "testing/SandboxTest.h"

namespace {

using FileTest = testing::SandboxTest;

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

}  // namespace
