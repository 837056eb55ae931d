/*
 * Runs the file host client against a fake HTTP service and checks what is sent, what comes back
 * and which addresses are refused. The fixture's helpers turn the completion callbacks into return
 * values by running the loop until the callback has fired. The tests then compare the result with
 * the requests the fake service recorded.
 */
#include "platform/kits/im/IMFileHost.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/kits/im/IMErrorCode.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

// Each test gets its own `host`, so recorded requests and prepared replies do not carry over
// between tests.
class IMFileHostTest : public testing::SandboxTest {
protected:
    struct Upload {
        bool done = false;
        std::string url;
        std::optional<sys::Error> error;
    };
    struct Download {
        bool done = false;
        std::optional<sys::Data> bytes;
        std::optional<sys::Error> error;
    };

    Upload upload(sys::IMFileHost& files, sys::Data bytes) {
        Upload result;
        // The lambda writes to the local `result` by reference, which is why the loop has to run
        // before the helper returns.
        files.upload(std::move(bytes), {"a1b2c3", "secret"},
                     [&](std::string url, std::optional<sys::Error> error) {
                         result = {true, std::move(url), std::move(error)};
                     });
        EXPECT_TRUE(loop().runUntil([&] { return result.done; }));
        return result;
    }

    Download download(sys::IMFileHost& files, const std::string& url) {
        Download result;
        files.download(url, [&](std::optional<sys::Data> bytes, std::optional<sys::Error> error) {
            result = {true, std::move(bytes), std::move(error)};
        });
        // `done` tells a completion that has come from one still awaited, since an empty error
        // alone could mean either.
        EXPECT_TRUE(loop().runUntil([&] { return result.done; }));
        return result;
    }

    testing::FakeService host;
};

TEST_F(IMFileHostTest, UploadedBytesComeBackFromTheAddressTheHostGave) {
    // The 0 and 255 would expose code that treats the bytes as a C string or as text.
    const sys::Data bytes{0, 1, 2, 255, 'x'};
    const std::string url = host.baseUrl() + "/im/files/abc";
    host.reply("POST", "/im/files",
               R"({"errCode":200,"errMsg":"","data":{"url":")" + url + R"("}})");
    // Built from the iterator range, so the leading zero byte does not end the string.
    host.reply("GET", "/im/files/abc", std::string(bytes.begin(), bytes.end()), 200,
               "application/octet-stream");
    // The extra "/" must be dropped, or the expected prefix would hold "//im/files/" and the
    // address in the reply would be refused.
    sys::IMFileHost files(host.baseUrl() + "/");

    const Upload up = upload(files, bytes);
    EXPECT_EQ(up.error, std::nullopt);
    EXPECT_EQ(up.url, url);
    const auto posted = host.requests("POST", "/im/files");
    // Stops the test here if nothing was posted, because posted[0] is read below.
    ASSERT_EQ(posted.size(), 1u);
    ASSERT_EQ(posted.size(), 1u);
    std::map<std::string, std::string> parts;
    // Keyed by name, so the order of the parts in the form does not matter.
    for (const auto& part : posted[0].parts) parts[part.name] = part.bytes;
    EXPECT_EQ(parts, (std::map<std::string, std::string>{
                         {"account", "a1b2c3"},
                         {"password", "secret"},
                         {"file", std::string(bytes.begin(), bytes.end())}}))
        << "the uploader's IM account and password beside the bytes";

    const Download down = download(files, up.url);
    EXPECT_EQ(down.error, std::nullopt);
    EXPECT_EQ(down.bytes, bytes);
}

TEST_F(IMFileHostTest, OnlyAddressesOfTheHostAreEverFetched) {
    sys::IMFileHost files(host.baseUrl());
    const std::string base = host.baseUrl();
    struct Case {
        std::string url;
        bool hosted;
    };
    // Each refused address breaks one rule: no name, a second path step, "..", a query, an escape,
    // a longer port, another path, another host, or nothing at all. In `base + "0"` the port gains
    // a digit, so 8080 would become 80800; the "/" after the base in the prefix catches it.
    for (const Case& c :
         {Case{base + "/im/files/abc.jpg", true}, Case{base + "/im/files/", false},
          Case{base + "/im/files/a/b", false}, Case{base + "/im/files/..", false},
          Case{base + "/im/files/a?b=1", false}, Case{base + "/im/files/%2e%2e", false},
          Case{base + "0/im/files/a", false}, Case{base + "/other/a", false},
          Case{"http://127.0.0.1:1/im/files/a", false}, Case{"", false}}) {
        EXPECT_EQ(files.isHostedUrl(c.url), c.hosted) << c.url;
    }

    const Download elsewhere = download(files, "http://127.0.0.1:1/im/files/a");
    ASSERT_TRUE(elsewhere.error);
    EXPECT_EQ(elsewhere.error->code, static_cast<std::int64_t>(sys::IMErrorCode::AttachmentFailed));
    // No request at all shows that the address was refused before anything went out.
    EXPECT_EQ(host.requestCount(), 0u);

    sys::IMFileHost none("");
    // This address does start with the prefix an empty base gives, so the check for an empty base
    // has to refuse it.
    EXPECT_FALSE(none.isHostedUrl("/im/files/a"));
    EXPECT_TRUE(upload(none, {1}).error);
}

TEST_F(IMFileHostTest, AnUploadAnsweredWithoutAnAddressOfTheHostFails) {
    sys::IMFileHost files(host.baseUrl());
    struct Case {
        std::string body;
        int status;
    };
    // Yields {"url":"<base>/im/files/1"}, a valid `data` object, so the cases using it fail for
    // some other reason.
    const std::string good = R"({"url":")" + host.baseUrl() + R"(/im/files/1"})";
    // In turn: an address elsewhere, no address, an errCode other than 200, a reply without the
    // envelope, and a good envelope under HTTP status 500.
    for (const Case& c :
         {Case{R"({"errCode":200,"data":{"url":"http://elsewhere.example/im/files/1"}})", 200},
          Case{R"({"errCode":200,"data":{"name":"1"}})", 200},
          Case{R"({"errCode":400,"errMsg":"没有文件","data":)" + good + "}", 200}, Case{good, 200},
          Case{R"({"errCode":200,"data":)" + good + "}", 500}}) {
        host.reply("POST", "/im/files", c.body, c.status);
        const Upload up = upload(files, {1, 2});
        ASSERT_TRUE(up.error) << c.body;
        EXPECT_EQ(up.error->code, static_cast<std::int64_t>(sys::IMErrorCode::AttachmentFailed));
        EXPECT_EQ(up.url, "");
    }
}

}  // namespace
