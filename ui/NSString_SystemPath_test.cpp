/*
 * Compares the path functions with the layout of a test sandbox, then checks how names with inner,
 * outer or no characters are joined. The expected values are built from the sandbox root, so the
 * tests do not depend on where it lies.
 */
#include "ui/NSString_SystemPath.h"

#include <gtest/gtest.h>

#include "testing/SandboxTest.h"

namespace {

class NSStringSystemPathTest : public testing::SandboxTest {};

TEST_F(NSStringSystemPathTest, DirectoriesLieInTheSandbox) {
    const std::string root = sandbox().string();
    EXPECT_EQ(LibraryDirectoryPath(), root + "/Library");
    EXPECT_EQ(DocumentDirectoryPath(), root + "/Documents");
    EXPECT_EQ(CachesDirectoryPath(), root + "/Library/Caches");
    EXPECT_EQ(libraryPath(), LibraryDirectoryPath());
    EXPECT_EQ(documentPath(), DocumentDirectoryPath());
}

TEST_F(NSStringSystemPathTest, NamesAppendAsOneComponent) {
    const std::string library = LibraryDirectoryPath();
    const std::string documents = DocumentDirectoryPath();
    EXPECT_EQ(LibraryPathByAppending("currentLoginUser"), library + "/currentLoginUser");
    EXPECT_EQ(libraryPath("a/b.plist"), library + "/a/b.plist");
    // The slashes around the name are stripped, so the result stays below Documents.
    EXPECT_EQ(DocumentPathByAppending("/x/"), documents + "/x");
    // An empty name gives the bare directory, without a trailing slash.
    EXPECT_EQ(documentPath(""), documents);
}

}  // namespace
