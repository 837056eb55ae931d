#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;

class PathsTest : public testing::SandboxTest {
protected:
    static unsigned mode(const fs::path& folder) {
        return static_cast<unsigned>(fs::status(folder).permissions() & fs::perms::mask);
    }
};

// Every folder of the sandbox, and every level above it up to the root, is its owner's alone:
// made so on first use, or closed when an earlier run left it open.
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
            for (fs::path level = folder; level != home.parent_path();
                 level = level.parent_path()) {
                EXPECT_EQ(mode(level), 0700u)
                    << c.name << ": " << level << (earlier ? " (open)" : "");
            }
        }
    }
}

}  // namespace
