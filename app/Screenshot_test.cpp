// The app's --screenshot and --first-frame end to end: the real binary, a fresh sandbox, no
// display.

#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(ScreenshotTest, StartUpScreenIsWrittenAsAPhoneSizedPng) {
    const fs::path home = fs::temp_directory_path() / ("drapolix-shot-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    const fs::path shot = home / "start.png";
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY DRAPOLIX_HOME='" + home.string() +
        "' DRAPOLIX_API_HOST=http://127.0.0.1:9 '" DRAPOLIX_APP "' --screenshot '" + shot.string() +
        "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << image.message;
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 1136u);
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    // Not blank: the screen has a ground, bars and text in several colours and greys.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16 |
                       std::uint32_t{pixels[i + 3]} << 24);
    }
    EXPECT_GT(colours.size(), 10u);
    fs::remove_all(home);
}

TEST(FirstFrameTest, TheLaunchDrawsOneFrameAndEnds) {
    const fs::path home =
        fs::temp_directory_path() / ("drapolix-frame-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    const fs::path out = home / "out.txt";
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY DRAPOLIX_HOME='" + home.string() +
        "' DRAPOLIX_API_HOST=http://127.0.0.1:9 '" DRAPOLIX_APP "' --first-frame > '" +
        out.string() + "' 2> /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream printed(out);
    std::string line;
    ASSERT_TRUE(std::getline(printed, line));
    EXPECT_TRUE(line.starts_with("first frame: ")) << line;
    fs::remove_all(home);
}

}  // namespace
