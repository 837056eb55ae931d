#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;

class PathsTest : public testing::SandboxTest {
protected:
    static unsigned mode(const fs::path& path) {
        return static_cast<unsigned>(fs::symlink_status(path).permissions() & fs::perms::mask);
    }
};

// The setting DRAPOLIX_HOME for one test.
class HomeSetting {
public:
    explicit HomeSetting(const fs::path& home) {
        if (const char* old = std::getenv("DRAPOLIX_HOME")) old_ = old;
        ::setenv("DRAPOLIX_HOME", home.c_str(), 1);
        sys::Paths::setRootForTesting({});
    }
    ~HomeSetting() {
        if (old_) {
            ::setenv("DRAPOLIX_HOME", old_->c_str(), 1);
        } else {
            ::unsetenv("DRAPOLIX_HOME");
        }
    }
    HomeSetting(const HomeSetting&) = delete;
    HomeSetting& operator=(const HomeSetting&) = delete;

private:
    std::optional<std::string> old_;
};

// Every folder of the sandbox, and every level above it up to the root, is its owner's alone:
// made so on first use, or closed when an earlier run left it open. The root itself is the
// person's: made 0700 when the app makes it, left as it is when it was there.
TEST_F(PathsTest, TheSandboxFoldersAreTheOwnersAlone) {
    struct Case {
        const char* name;
        std::function<fs::path()> folder;
    };
    const Case cases[] = {
        {"root", sys::Paths::root},
        {"Library", sys::Paths::library},
        {"Preferences", sys::Paths::preferences},
        {"Caches", sys::Paths::caches},
        {"Documents", sys::Paths::documents},
        {"tmp", sys::Paths::tmp},
    };
    for (const bool earlier : {false, true}) {
        for (const Case& c : cases) {
            const fs::path home = sandbox() / (std::string(c.name) + (earlier ? "-open" : ""));
            if (earlier) {
                fs::create_directories(home / "Library" / "Preferences");
                fs::create_directories(home / "Library" / "Caches");
                fs::create_directories(home / "Documents");
                fs::create_directories(home / "tmp");
                for (const auto& entry : fs::recursive_directory_iterator(home)) {
                    fs::permissions(entry.path(), fs::perms(0755), fs::perm_options::replace);
                }
                fs::permissions(home, fs::perms(0755), fs::perm_options::replace);
            }
            sys::Paths::setRootForTesting(home);
            const fs::path folder = c.folder();
            ASSERT_TRUE(fs::is_directory(folder)) << c.name;
            for (fs::path level = folder; level != home; level = level.parent_path()) {
                EXPECT_EQ(mode(level), 0700u)
                    << c.name << ": " << level << (earlier ? " (open)" : "");
            }
            EXPECT_EQ(mode(home), earlier ? 0755u : 0700u) << c.name;
        }
    }
}

// A home the person names may be a folder others share (the system's temporary folder, 1777):
// the app changes the modes of what it made inside it only, and follows no link to change one.
TEST_F(PathsTest, ANamedHomeKeepsItsModeAndNoLinkIsFollowed) {
    const fs::path shared = sandbox() / "shared";
    const fs::path elsewhere = sandbox() / "elsewhere";
    fs::create_directories(shared);
    fs::create_directories(elsewhere);
    fs::permissions(shared, fs::perms(01777), fs::perm_options::replace);
    fs::permissions(elsewhere, fs::perms(0755), fs::perm_options::replace);
    fs::create_directory_symlink(elsewhere, shared / "Documents");

    const HomeSetting setting(shared);
    EXPECT_EQ(sys::Paths::root(), shared);
    const fs::path library = sys::Paths::library();
    EXPECT_EQ(sys::Paths::documents(), shared / "Documents");
    sys::Paths::tmp();

    EXPECT_EQ(mode(shared), 01777u) << "the named home";
    EXPECT_EQ(mode(library), 0700u);
    EXPECT_EQ(mode(shared / "tmp"), 0700u);
    EXPECT_EQ(mode(elsewhere), 0755u) << "the folder a link points at";

    // A file of the app's own is closed when found open; a link to one is not followed.
    const fs::path file = library / "kept";
    const fs::path outside = elsewhere / "outside";
    for (const fs::path& made : {file, outside}) {
        std::ofstream(made) << "x";
        fs::permissions(made, fs::perms(0644), fs::perm_options::replace);
    }
    fs::create_symlink(outside, library / "link");
    sys::Paths::closeOwnFile(file);
    sys::Paths::closeOwnFile(library / "link");
    EXPECT_EQ(mode(file), 0600u);
    EXPECT_EQ(mode(outside), 0644u);
}

// A home named but missing is made by the app, so it is the owner's alone.
TEST_F(PathsTest, ANamedHomeTheAppMakesIsTheOwnersAlone) {
    const fs::path home = sandbox() / "new" / "home";
    const HomeSetting setting(home);
    EXPECT_EQ(sys::Paths::library(), home / "Library");
    EXPECT_EQ(mode(home), 0700u);
    EXPECT_EQ(mode(home.parent_path()), 0700u);
}

}  // namespace
