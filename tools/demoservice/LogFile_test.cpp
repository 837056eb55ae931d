#include "tools/demoservice/LogFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testing/SandboxTest.h"

namespace demoservice {
namespace {

class LogFileTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        testing::SandboxTest::SetUp();
        fd_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        ::close(fd_);
        testing::SandboxTest::TearDown();
    }
    // One request: its line, then the service's look after it.
    void request(LogFile& log, std::size_t lineBytes) {
        const std::string line(lineBytes - 1, 'x');
        ASSERT_EQ(::write(fd_, (line + "\n").data(), lineBytes), static_cast<ssize_t>(lineBytes));
        log.rotateIfFull();
    }

    int fd_ = -1;  // stands for standard error
};

// Each request once looked at the file's size (a system call and a lock every request shared).
// Now the requests pass without a look while they can not have filled it, and it still starts a
// new file before it passes its bound by more than a request's lines.
TEST_F(LogFileTest, LooksAtItsSizeOnlyOnceTheRequestsMayHaveFilledIt) {
    const auto file = sandbox() / "service.log";
    constexpr std::uintmax_t kMaxBytes = 40 * LogFile::kBytesCountedARequest;
    LogFile log(file, kMaxBytes, fd_);

    for (int i = 0; i < 30; ++i) request(log, 100);
    EXPECT_EQ(log.sizeLooks(), 1u);  // the first request's
    EXPECT_EQ(std::filesystem::file_size(file), 3000u);

    bool rotated = false;
    for (int i = 0; i < 200 && !rotated; ++i) {
        request(log, kMaxLogLineBytes);
        const auto size = std::filesystem::file_size(file);
        rotated = size < kMaxLogLineBytes;
        EXPECT_LT(size, kMaxBytes + LogFile::kBytesCountedARequest) << i;
    }
    EXPECT_TRUE(rotated);
    EXPECT_GE(std::filesystem::file_size(file.string() + ".1"), kMaxBytes);
    EXPECT_LT(log.sizeLooks(), 40u);
}

}  // namespace
}  // namespace demoservice
