#include "platform/uikit/PhotoLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/foundation/Paths.h"
#include "platform/foundation/UnboundStep.h"
#include "testing/SandboxTest.h"

namespace {

namespace fs = std::filesystem;

class PhotoLibraryTest : public testing::SandboxTest {
protected:
    sys::PhotoLibrary& album() { return sys::PhotoLibrary::shared(); }

    static sys::ImagePtr picture(int width, sys::Color fill) {
        return sys::Image::withPixels(sys::PixelBuffer(width, 2, fill));
    }

    // Saves the picture; answers the completion's error.
    std::optional<sys::Error> save(sys::ImagePtr image) {
        std::optional<std::optional<sys::Error>> answer;
        album().saveImage(std::move(image),
                          sys::unbound([&](std::optional<sys::Error> e) { answer = e; }));
        loop().runUntilIdle();
        return answer.value_or(sys::Error{"no answer", 0});
    }

    // The widths of the album's pictures, oldest first (each picture has its own width).
    std::vector<int> widths() {
        std::vector<int> out;
        for (const auto& image : album().savedImages()) out.push_back(image->pixels().width);
        return out;
    }

    static unsigned mode(const fs::path& path) {
        return static_cast<unsigned>(fs::symlink_status(path).permissions() & fs::perms::mask);
    }
};

// What was saved is still in the album after a restart, in the order it was saved, and a
// picture saved then comes after them.
TEST_F(PhotoLibraryTest, SavedPicturesOutliveARestartInTheirOrder) {
    const sys::Color red = sys::Color::rgb255(200, 30, 40);
    EXPECT_EQ(save(picture(3, red)), std::nullopt);
    EXPECT_EQ(save(picture(1, sys::Color::rgb255(10, 20, 200))), std::nullopt);
    EXPECT_EQ(save(picture(2, sys::Color::rgb255(10, 200, 20))), std::nullopt);

    album().reloadForTesting();  // the next start
    ASSERT_EQ(widths(), (std::vector<int>{3, 1, 2}));
    const std::uint8_t* first = album().savedImages()[0]->pixels().at(2, 1);
    EXPECT_EQ((std::vector<int>{first[0], first[1], first[2], first[3]}),
              (std::vector<int>{200, 30, 40, 255}));

    EXPECT_EQ(save(picture(4, red)), std::nullopt);
    album().reloadForTesting();
    EXPECT_EQ(widths(), (std::vector<int>{3, 1, 2, 4}));

    const fs::path folder = sys::Paths::root() / sys::PhotoLibrary::kFolderName;
    EXPECT_EQ(mode(folder), 0700u);
    for (const auto& file : fs::directory_iterator(folder)) {
        EXPECT_EQ(mode(file.path()), 0600u) << file.path();
    }
}

// A refused save keeps nothing, and neither does one whose file cannot be written; both say so.
TEST_F(PhotoLibraryTest, APictureThatMayNotBeSavedOrCannotBeKeptIsNotInTheAlbum) {
    EXPECT_EQ(save(picture(3, sys::Color::rgb255(1, 2, 3))), std::nullopt);
    album().setAuthorizationStatusForTesting(sys::PhotoAuthorizationStatus::Denied);
    const auto refused = save(picture(6, sys::Color::rgb255(1, 2, 3)));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, sys::PhotoLibrary::kErrorAccessDenied);
    album().reloadForTesting();
    EXPECT_EQ(widths(), std::vector<int>{3});

    // The album's folder is gone and a file holds its name: nothing can be written there.
    album().setAuthorizationStatusForTesting(sys::PhotoAuthorizationStatus::Authorized);
    const fs::path folder = sys::Paths::root() / sys::PhotoLibrary::kFolderName;
    fs::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    const auto failed = save(picture(5, sys::Color::rgb255(1, 2, 3)));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, sys::PhotoLibrary::kErrorSaveFailed);
    EXPECT_EQ(widths(), std::vector<int>{3});
}

}  // namespace
