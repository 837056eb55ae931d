/*
 * Checks the digests against known vectors, compares the text and byte variants with each other,
 * and uses the byte variant as the reference for files in a sandbox directory.
 */
#include "shell/NSString_Hashing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/foundation/File.h"
#include "testing/SandboxTest.h"

namespace {

// Goes through unsigned char because std::toupper is undefined for negative values other than EOF.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

sys::Data bytesOf(std::string_view text) {
    return sys::Data(text.begin(), text.end());
}

TEST(NSStringHashingTest, TextAndDataDigestsDifferOnlyInCase) {
    // Published MD5 test vectors.
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    };
    for (const auto& [text, digest] : cases) {
        EXPECT_EQ(dataMD5(bytesOf(text)), digest);
        EXPECT_EQ(MD5Hash(text), upper(digest));
    }
}

TEST(NSStringHashingTest, TextDigestStopsAtTheFirstZeroByte) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded zero and the three letters after it; a plain literal would
    // already end at "abc" when converted.
    EXPECT_EQ(MD5Hash("abc\0def"s), MD5Hash("abc"));
    EXPECT_NE(dataMD5(bytesOf("abc\0def"s)), dataMD5(bytesOf("abc")));
}

class FileMD5Test : public testing::SandboxTest {};

TEST_F(FileMD5Test, DigestsTheWholeFile) {
    sys::Data bytes(25'000);
    // The cast wraps modulo 256, so i = 37 stores 259 - 256 = 3 and the content includes zero
    // bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    const auto path = sandbox() / "clip.amr";
    ASSERT_TRUE(sys::writeFileAtomically(path, bytes));
    EXPECT_EQ(fileMD5(path), dataMD5(bytes));
}

TEST_F(FileMD5Test, UnreadableFileGivesTheErrorText) {
    EXPECT_EQ(fileMD5(sandbox() / "missing"), "ERROR GETTING FILE MD5");
}

}  // namespace
