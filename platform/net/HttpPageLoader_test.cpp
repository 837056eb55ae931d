/*
 * Runs the page loader against a fake service and turns the test's run loop until the answers
 * arrive. Outcome records what a completion received, so the tests can tell an answer, an error
 * and silence apart.
 */
#include "platform/net/HttpPageLoader.h"

#include <gtest/gtest.h>

#include "platform/foundation/UnboundStep.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

struct Outcome {
    bool done = false;
    std::optional<sys::WebPageLoader::Response> response;
    std::optional<sys::Error> error;
    // The step writes through this pointer, so the Outcome must stay in place until the step has
    // run or can no longer come.
    sys::WebPageLoader::Completion completion() {
        return sys::unbound([this](const auto& r, const auto& e) {
            done = true;
            response = r;
            error = e;
        });
    }
};

class HttpPageLoaderTest : public testing::SandboxTest {
protected:
    // Declared before the loader and therefore destroyed after it.
    testing::FakeService service;
    sys::HttpPageLoader loader;
};

TEST_F(HttpPageLoaderTest, HandsOverPagesOfAnyStatusAndReportsRedirects) {
    service.reply("GET", "/missing", "<p>没有这一页</p>", 404, "text/html; charset=utf-8");
    testing::FakeReply moved{"", 301, "text/html"};
    // The location is relative; the test expects it back joined to the service's base URL.
    moved.headers = {{"Location", "/new?a=1"}};
    service.reply("GET", "/old", [moved](const testing::RecordedRequest&) { return moved; });

    Outcome missing;
    loader.load(service.baseUrl() + "/missing", missing.completion());
    Outcome old;
    loader.load(service.baseUrl() + "/old", old.completion());
    ASSERT_TRUE(loop().runUntil([&] { return missing.done && old.done; }));

    ASSERT_TRUE(missing.response);
    EXPECT_EQ(missing.response->statusCode, 404);
    EXPECT_EQ(missing.response->contentType, "text/html");
    EXPECT_EQ(std::string(missing.response->body.begin(), missing.response->body.end()),
              "<p>没有这一页</p>");
    ASSERT_TRUE(old.response);
    EXPECT_EQ(old.response->redirectURL, service.baseUrl() + "/new?a=1");
    // No request for the new address shows that the redirect was reported but not followed.
    EXPECT_TRUE(service.requests("GET", "/new").empty());
}

TEST_F(HttpPageLoaderTest, FailuresReportAndCancelledFetchesStaySilent) {
    service.hold("GET", "/slow");
    service.reply("GET", "/slow", "<p>late</p>", 200, "text/html");
    Outcome cancelled;
    const auto cancel = loader.load(service.baseUrl() + "/slow", cancelled.completion());
    // Waits until the request has reached the service, so that the cancel hits a transfer under
    // way and not one still queued.
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/slow") == 1; }));
    cancel();
    service.release("GET", "/slow");

    Outcome refused;
    loader.load("ftp://example.com/file", refused.completion());
    ASSERT_TRUE(loop().runUntil([&] { return refused.done; }));
    EXPECT_TRUE(refused.error.has_value());
    // Lets leftover steps run first; otherwise the last check could pass merely because a late
    // completion was still waiting in the loop.
    loop().runUntilIdle();
    EXPECT_FALSE(cancelled.done);
}

}  // namespace
