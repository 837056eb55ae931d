// The app's --screenshot and --first-frame end to end: the real binary, a fresh sandbox, no
// display.

#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/FreshHome.h"

namespace {

namespace fs = std::filesystem;

using apptest::FreshHome;

// The app started headless in `home`, the API host on a closed port.
std::string appCommand(const FreshHome& home, const std::string& arguments) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY DRAPOLIX_HOME='" + home.path().string() +
           "' DRAPOLIX_API_HOST=http://127.0.0.1:9 '" DRAPOLIX_APP "' " + arguments;
}

// The start-up screen as --screenshot writes it: width, height and RGBA pixels.
struct Shot {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<png_byte> pixels;
};

Shot startUpScreenshot() {
    const FreshHome home("drapolix-shot");
    const fs::path file = home.path() / "start.png";
    Shot shot;
    const std::string command =
        appCommand(home, "--screenshot '" + file.string() + "' > /dev/null");
    EXPECT_EQ(std::system(command.c_str()), 0);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        ADD_FAILURE() << image.message;
        return shot;
    }
    image.format = PNG_FORMAT_RGBA;
    shot.width = image.width;
    shot.height = image.height;
    shot.pixels.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, shot.pixels.data(), 0, nullptr));
    return shot;
}

TEST(SignalsTest, AWriteToAClosedReaderDoesNotEndTheApp) {
    // The app's output is a pipe nobody reads any more: its usage text cannot be written.
    const FreshHome home("drapolix-sigpipe");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const std::string homeSetting = "DRAPOLIX_HOME=" + home.path().string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        // As a shell starts it: the signal's default action, whatever this process has.
        ::signal(SIGPIPE, SIG_DFL);
        char* const argv[] = {const_cast<char*>(DRAPOLIX_APP), const_cast<char*>("--help"),
                              nullptr};
        char* const envp[] = {const_cast<char*>(homeSetting.c_str()), nullptr};
        ::execve(DRAPOLIX_APP, argv, envp);
        ::_exit(127);
    }
    ::close(ends[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ScreenshotTest, StartUpScreenIsWrittenAsAPhoneSizedPng) {
    const Shot shot = startUpScreenshot();
    EXPECT_EQ(shot.width, 640u);
    EXPECT_EQ(shot.height, 1136u);
    // Not blank: the screen has a ground, bars and text in several colours and greys.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < shot.pixels.size(); i += 4) {
        colours.insert(shot.pixels[i] | shot.pixels[i + 1] << 8 | shot.pixels[i + 2] << 16 |
                       std::uint32_t{shot.pixels[i + 3]} << 24);
    }
    EXPECT_GT(colours.size(), 10u);
}

TEST(FirstFrameTest, TheLaunchDrawsOneFrameAndEnds) {
    const FreshHome home("drapolix-frame");
    const fs::path out = home.path() / "out.txt";
    const std::string command =
        appCommand(home, "--first-frame > '" + out.string() + "' 2> /dev/null");
    ASSERT_EQ(std::system(command.c_str()), 0) << "it ends by itself";
    std::ifstream printed(out);
    std::string line;
    ASSERT_TRUE(std::getline(printed, line));
    constexpr std::string_view kPrefix = "first frame: ";
    ASSERT_TRUE(line.starts_with(kPrefix)) << line;
    // It prints the first byte of its frame (the blue of the top left pixel): the frame is drawn
    // when that is the start-up screen's own.
    const int firstByte = std::stoi(line.substr(kPrefix.size()));
    const Shot shot = startUpScreenshot();
    ASSERT_GE(shot.pixels.size(), 4u);
    EXPECT_EQ(shot.pixels[3], 255) << "the start-up screen is opaque there";
    EXPECT_EQ(firstByte, shot.pixels[2]) << "the frame shows the start-up screen";
    EXPECT_NE(firstByte, 0) << "an undrawn frame is all zero";
}

// What an earlier run of a signed-in man leaves: his user file (no IM password: the login then
// derives one, hashing more).
void storeSignedInMan(const fs::path& home) {
    fs::create_directories(home / "Library");
    std::ofstream(home / "Library" / "currentLoginUser")
        << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>uid</key><string>42</string><key>token</key><string>token-42</string>
<key>sex</key><integer>1</integer><key>isFirst</key><false/>
</dict></plist>
)";
}

TEST(FirstFrameTest, TheLaunchLoadsNoLibraryItsFirstFrameDoesWithout) {
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "a signed-in man" : "nobody signed in");
        const FreshHome home(signedIn ? "drapolix-loaded-man" : "drapolix-loaded");
        if (signedIn) storeSignedInMan(home.path());
        // The loader's own account of every library it maps, in files named after the process.
        const fs::path log = home.path() / "loader";
        const std::string command =
            "DRAPOLIX_IM_HOST=127.0.0.1 DRAPOLIX_IM_PORT=9 DRAPOLIX_IM_PASSWORD_SALT=salt "
            "LD_DEBUG=files LD_DEBUG_OUTPUT='" +
            log.string() + "' " + appCommand(home, "--first-frame > /dev/null 2>&1");
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::string loaded;
        for (const auto& entry : fs::directory_iterator(home.path())) {
            if (!entry.path().filename().string().starts_with("loader")) continue;
            std::ifstream file(entry.path());
            loaded.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        ASSERT_NE(loaded.find("file=libcairo.so"), std::string::npos) << "the loader told nothing";
        // Opened on first use: the network (requests and the IM login set off at launch start
        // after the first frame), digests, TLS, JPEG, HTML, AMR and the window system.
        for (const char* later : {"libcurl.so", "libstrophe.so", "libcrypto.so", "libssl.so",
                                  "libjpeg.so", "libgumbo.so", "libopencore-amrnb.so", "libSDL2"}) {
            EXPECT_EQ(loaded.find(std::string("file=") + later), std::string::npos) << later;
        }
    }
}

}  // namespace
