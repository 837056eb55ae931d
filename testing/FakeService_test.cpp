/*
 * Drives the scripted HTTP service through hand-written request bytes on a loopback socket, then
 * checks both the bytes that come back and what the service recorded. Scripts are set first and
 * the request follows; where a single exchange is enough, roundTrip opens a connection, sends, and
 * reads until the service closes it. Tests that look at a parked or kept connection hold the
 * socket themselves, so that they can act between request and reply. Parked requests are waited
 * for through the run loop before anything is asserted about them.
 */
#include "testing/FakeService.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "testing/LoopbackSocket.h"
#include "testing/SandboxTest.h"

namespace testing {
namespace {

// A bare socket client, so the service is checked against bytes written by hand.
class RawConnection {
public:
    explicit RawConnection(int port) : fd_(connectToLoopback(port)) {}
    ~RawConnection() {
        if (fd_ >= 0) ::close(fd_);
    }

    bool send(const std::string& bytes) {
        // A short write counts as failure and is not continued, so a request has to fit in one
        // write; a descriptor below zero means no connection and fails at once.
        return fd_ >= 0 &&
               ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    bool hasReplyBytes() {
        pollfd entry{fd_, POLLIN, 0};
        // Waits up to one millisecond. The end of the stream counts as readable too, so false
        // means that neither a byte nor a close has come.
        return ::poll(&entry, 1, 0) > 0;
    }
    // One reply whose body is announced by its Content-Length (none when the service closed the
    // connection first).
    std::string readOneReply() {
        std::string reply;
        char byte = 0;
        // Reading byte by byte stops right behind the blank line, which leaves the whole body in
        // the socket for the counted loop below.
        while (reply.find("\r\n\r\n") == std::string::npos && ::read(fd_, &byte, 1) == 1) {
            reply += byte;
        }
        const auto length = reply.find("Content-Length: ");
        if (length == std::string::npos) return reply;
        // The 16 skips `Content-Length: ` itself, and stoul stops at the first character that is
        // no digit, here the end of the line.
        std::size_t left = std::stoul(reply.substr(length + 16));
        for (char buffer[256]; left > 0;) {
            // Never asks for more than the announced rest, so a later reply on the same connection
            // stays unread: of 300 bytes, at most 256 come first, then what is left.
            const ssize_t n = ::read(fd_, buffer, std::min(left, sizeof buffer));
            if (n <= 0) break;
            reply.append(buffer, static_cast<std::size_t>(n));
            left -= static_cast<std::size_t>(n);
        }
        return reply;
    }
    // Everything until the service closes the connection (it serves one request per connection).
    std::string readAll() {
        std::string reply;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) reply.append(buffer, n);
        return reply;
    }

private:
    int fd_;
};

std::string roundTrip(const FakeService& service, const std::string& request) {
    RawConnection connection(service.port());
    EXPECT_TRUE(connection.send(request));
    return connection.readAll();
}

std::string bodyOf(const std::string& reply) {
    const auto end = reply.find("\r\n\r\n");
    // The first blank line separates head from body, so blank lines inside a body survive; a reply
    // cut off within its head yields an empty body.
    return end == std::string::npos ? std::string{} : reply.substr(end + 4);
}

class FakeServiceTest : public SandboxTest {
protected:
    FakeService service;
};

TEST_F(FakeServiceTest, ScriptedReplyAndDecodedQueryInOrder) {
    service.reply("GET", "/api/pub/version", R"({"errCode":200})");
    const std::string reply =
        roundTrip(service,
                  "GET /api/pub/version?z=%E4%B8%AD%E6%96%87&a=x+y&e=a%26b%3Dc&flag HTTP/1.1\r\n"
                  "Host: 127.0.0.1\r\nX-Token: t1\r\n\r\n");

    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200"));
    EXPECT_NE(reply.find("Content-Type: application/json"), std::string::npos);
    EXPECT_EQ(bodyOf(reply), R"({"errCode":200})");
    EXPECT_EQ(service.baseUrl(), "http://127.0.0.1:" + std::to_string(service.port()));

    const RecordedRequest request = service.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/pub/version");
    // Fields are split before they are decoded: `e=a%26b%3Dc` stays one field with the value
    // `a&b=c`, where decoding first would make a second field `b`. A name without `=` is kept with
    // an empty value.
    const RecordedRequest::Fields expected{
        {"z", "中文"}, {"a", "x y"}, {"e", "a&b=c"}, {"flag", ""}};
    EXPECT_EQ(request.query, expected);
    EXPECT_EQ(request.header("x-token"), "t1");
}

TEST_F(FakeServiceTest, UnscriptedPathAnswers404AndIsRecorded) {
    service.reply("GET", "/known", "{}");
    EXPECT_TRUE(
        roundTrip(service, "GET /unknown HTTP/1.1\r\nHost: x\r\n\r\n").starts_with("HTTP/1.1 404"));
    // The path is scripted for GET alone, so a POST to it still gets 404.
    EXPECT_TRUE(roundTrip(service, "POST /known HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n")
                    .starts_with("HTTP/1.1 404"));
    ASSERT_EQ(service.requestCount(), 2u);
    EXPECT_EQ(service.requests("GET", "/unknown").size(), 1u);
    EXPECT_EQ(service.requests("POST", "/known").size(), 1u);
}

TEST_F(FakeServiceTest, FormBodyIsDecodedAndHandlerSeesTheRequest) {
    service.reply("POST", "/api/user/login", [](const RecordedRequest& request) {
        return FakeReply{"hello " + request.formValue("name").value_or("?"), 201, "text/html"};
    });
    // A bare + becomes a space while %2B becomes a plus, so `a+b%2Bc` reads `a b+c`.
    const std::string body = "name=%E5%A5%B3%E7%A5%9E&note=a+b%2Bc";
    const std::string reply =
        roundTrip(service,
                  "POST /api/user/login HTTP/1.1\r\nHost: x\r\n"
                  "Content-Type: application/x-www-form-urlencoded; charset=utf-8\r\n"
                  "Content-Length: " +
                      std::to_string(body.size()) + "\r\n\r\n" + body);

    EXPECT_TRUE(reply.starts_with("HTTP/1.1 201"));
    EXPECT_EQ(bodyOf(reply), "hello 女神");
    const RecordedRequest request = service.lastRequest();
    EXPECT_EQ(request.body, body);
    const RecordedRequest::Fields expected{{"name", "女神"}, {"note", "a b+c"}};
    EXPECT_EQ(request.form, expected);
}

TEST_F(FakeServiceTest, MultipartPartsKeepTheirOrderNamesAndBytes) {
    service.reply("POST", "/upload", "{}");
    // The length is given because the bytes hold a NUL, at which a plain literal would end: six
    // bytes up to the newline, then the NUL and one more.
    const std::string voice("#!AMR\n\0\x3c", 8);
    const std::string body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"uid\"\r\n\r\n42\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"voice\"; filename=\"a.amr\"\r\n"
        "Content-Type: audio/AMR\r\n\r\n" +
        voice + "\r\n--XyZ--\r\n";
    roundTrip(service,
              "POST /upload HTTP/1.1\r\nHost: x\r\n"
              "Content-Type: multipart/form-data; boundary=XyZ\r\n"
              "Content-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body);

    const RecordedRequest request = service.lastRequest();
    ASSERT_EQ(request.parts.size(), 2u);
    EXPECT_EQ(request.parts[0].name, "uid");
    EXPECT_EQ(request.parts[0].bytes, "42");
    EXPECT_EQ(request.parts[0].fileName, "");
    EXPECT_EQ(request.parts[1].name, "voice");
    EXPECT_EQ(request.parts[1].fileName, "a.amr");
    EXPECT_EQ(request.parts[1].contentType, "audio/AMR");
    EXPECT_EQ(request.parts[1].bytes, voice);
}

TEST_F(FakeServiceTest, DroppedReplyEndsBeforeItsAnnouncedBody) {
    service.dropConnection("GET", "/flaky");
    const std::string reply = roundTrip(service, "GET /flaky HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_NE(reply.find("Content-Length: 64"), std::string::npos);
    // How much gets through before the close is left open; none at all passes as well.
    EXPECT_LT(bodyOf(reply).size(), 64u);
}

TEST_F(FakeServiceTest, HeldRequestWaitsUntilReleased) {
    service.reply("GET", "/slow", R"({"ok":1})");
    service.hold("GET", "/slow");
    RawConnection connection(service.port());
    ASSERT_TRUE(connection.send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n"));

    // Without this wait the check for reply bytes could pass merely because the request had not
    // reached the service yet.
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/slow") == 1; }));
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_FALSE(connection.hasReplyBytes());

    service.release("GET", "/slow");
    EXPECT_EQ(bodyOf(connection.readAll()), R"({"ok":1})");
    EXPECT_EQ(service.waiting("GET", "/slow"), 0u);
}

// The coded bytes hold a NUL, so their length is given, and the literal is split after \xf8
// because a `c` right behind it would be read as another hex digit.
TEST_F(FakeServiceTest, CodedBodyGoesOutAsItIsUnderItsEncoding) {
    // Not Brotli: bytes the service would change, were it to compress them again.
    const std::string coded(
        "\x1b\x0e\x00\xf8"
        "coded",
        9);
    service.reply("GET", "/coded", [&](const RecordedRequest&) {
        FakeReply reply{coded};
        reply.contentEncoding = "br";
        return reply;
    });
    service.reply("GET", "/plain", std::string(200, 'a'));
    const std::string accepting = " HTTP/1.1\r\nHost: x\r\nAccept-Encoding: br, gzip\r\n\r\n";

    const std::string reply = roundTrip(service, "GET /coded" + accepting);
    EXPECT_NE(reply.find("Content-Encoding: br\r\n"), std::string::npos);
    EXPECT_EQ(reply.find("Content-Encoding", reply.find("Content-Encoding") + 1), std::string::npos)
        << "one encoding, the reply's own:\n"
        << reply;
    EXPECT_EQ(bodyOf(reply), coded);
    // Any other body the service compresses itself.
    EXPECT_NE(roundTrip(service, "GET /plain" + accepting).find("Content-Encoding: br"),
              std::string::npos);
}

TEST(FakeServiceKeepAliveTest, AKeptConnectionCarriesAnyNumberOfRequests) {
    FakeService service{/*keepAlive=*/true};
    service.reply("GET", "/again", R"({"ok":1})");
    RawConnection connection(service.port());
    for (int request = 1; request <= 12; ++request) {
        ASSERT_TRUE(connection.send("GET /again HTTP/1.1\r\nHost: x\r\n\r\n"));
        // readAll would wait here for a close that does not come, so the reply's announced length
        // marks its end.
        const std::string reply = connection.readOneReply();
        ASSERT_EQ(bodyOf(reply), R"({"ok":1})") << "request " << request << ":\n" << reply;
        EXPECT_EQ(reply.find("Connection: close"), std::string::npos) << "request " << request;
    }
}

TEST(FakeServiceLifetimeTest, StoppingReleasesHeldRequests) {
    // On the heap so that the service can be destroyed while the client's connection is still
    // open.
    auto service = std::make_unique<FakeService>();
    service->hold("GET", "/slow");
    RawConnection connection(service->port());
    ASSERT_TRUE(connection.send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(
        sys::RunLoop::main().runUntil([&] { return service->waiting("GET", "/slow") == 1; }));
    service.reset();  // returns only once the held request has been let go
    // No reply was scripted for the held route, so letting it go answers 404.
    EXPECT_TRUE(connection.readAll().starts_with("HTTP/1.1 404"));
}

}  // namespace
}  // namespace testing
