/*
 * Drives HttpClient over real local connections to a scripted fake service and checks both what
 * goes out and what comes back. A typical test scripts replies on the service, sends a request
 * with callbacks taken from a Result, turns the run loop until that Result has ended, then
 * compares the recorded request and the finished operation with literal expectations. Callbacks
 * arrive through the run loop, so nothing is reported until a test runs it. Tests about cancelling
 * and activity also hold replies back on the service, which fixes the moment at which a request is
 * still in flight.
 */
#include "platform/net/HttpClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Config.h"
#include "platform/foundation/TestReset.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"
#include "testing/ThreadWakeUps.h"

namespace sys {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;

// Everything the callbacks of one request reported.
struct Result {
    // Counters, not flags, so that a callback delivered twice, or a success followed by a failure,
    // shows up in the checks.
    int successes = 0;
    int failures = 0;
    Value reply;
    Error error;
    std::shared_ptr<HttpOperation> operation;

    bool ended() const { return successes + failures > 0; }
    // The returned callback writes through this, so the Result must stay at the same address and
    // outlive its request. Copying or moving it after taking a callback would leave the callback
    // writing to the old place.
    HttpSuccess onSuccess() {
        return [this](const std::shared_ptr<HttpOperation>& op, const Value& value) {
            ++successes;
            reply = value;
            operation = op;
        };
    }
    HttpFailure onFailure() {
        return [this](const std::shared_ptr<HttpOperation>& op, const Error& e) {
            ++failures;
            error = e;
            operation = op;
        };
    }
};

// The service is declared before the client, so it is built first and destroyed last: the client
// never outlives the server it talks to.
class HttpClientTest : public ::testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        client = std::make_unique<HttpClient>(service.baseUrl());
    }
    void TearDown() override {
        // The client goes while the sandbox is still up, since destroying it cancels outstanding
        // requests. A test that has already reset it is fine, as resetting an empty pointer does
        // nothing.
        client.reset();
        SandboxTest::TearDown();
    }

    // Turns the run loop until either callback has run. A failed ASSERT here leaves only this
    // helper, not the calling test, so tests that go on to read the reply assert the success count
    // again.
    void waitFor(const Result& result) {
        ASSERT_TRUE(loop().runUntil([&] { return result.ended(); }));
    }

    ::testing::FakeService service;
    std::unique_ptr<HttpClient> client;
};

TEST_F(HttpClientTest, GetSendsParametersInTheQueryInDictionaryOrder) {
    service.reply("GET", "/api/pub/version", R"({"errCode":200,"data":{"v":"2.1"}})");
    Result result;
    // Covers each kind of value once. The dictionary has eight keys and the query eight fields,
    // but not one for one: the two-element list gives two fields, and the key holding an empty
    // Value() gives none, whereas an explicit null is sent with an empty value.
    const Value parameters = Value::dictionary({{"q", "女神 a&b=c+d"},
                                                {"n", 5},
                                                {"f", 1.5},
                                                {"on", true},
                                                {"list", Value::array({1, "两"})},
                                                {"nested", Value::dictionary({{"k", "v"}})},
                                                {"absent", Value()},
                                                {"empty", Value::null()}});
    auto operation =
        client->get("/api/pub/version", parameters, result.onSuccess(), result.onFailure());
    waitFor(result);

    ASSERT_EQ(result.successes, 1);
    EXPECT_EQ(result.reply["errCode"].asInt(), 200);
    EXPECT_EQ(result.reply["data"]["v"].asString(), "2.1");
    // The callback receives the very operation that get returned, not a copy, so a caller can
    // match replies by pointer.
    EXPECT_EQ(result.operation, operation);
    EXPECT_EQ(operation->statusCode(), 200);
    EXPECT_EQ(operation->method(), "GET");
    EXPECT_TRUE(operation->isFinished());
    EXPECT_TRUE(operation->responseObject() == result.reply);

    const RecordedRequest request = service.lastRequest();
    // These are decoded names and values. An array repeats its key with [] appended, a nested
    // dictionary puts the inner key in brackets, and true becomes 1. The check on the URL below
    // covers the escaped form.
    const RecordedRequest::Fields expected{{"q", "女神 a&b=c+d"}, {"n", "5"},      {"f", "1.5"},
                                           {"on", "1"},           {"list[]", "1"}, {"list[]", "两"},
                                           {"nested[k]", "v"},    {"empty", ""}};
    EXPECT_EQ(request.query, expected);
    EXPECT_TRUE(request.body.empty());
    // Spaces travel as %20 and reserved characters are escaped, never sent raw.
    EXPECT_NE(operation->url().find("q=%E5%A5%B3%E7%A5%9E%20a%26b%3Dc%2Bd&n=5"), std::string::npos);
}

// Once its requests have ended, the worker thread sleeps until the next one: no wake-up in a
// quiet span longer than any time-out it once looked around on (every second).
TEST_F(HttpClientTest, AWorkerWithNothingInFlightNeverWakes) {
    service.reply("GET", "/api/pub/version", R"({"errCode":200})");
    Result first;
    client->get("/api/pub/version", Value(), first.onSuccess(), first.onFailure());
    waitFor(first);
    ASSERT_EQ(first.successes, 1);

    // The worker ends the pass that reported the reply, however long that takes: it then
    // waits with no time-out. A quiet span follows (a bounded real wait on the run loop's
    // condition, nothing is posted to it): nothing wakes the worker in it.
    ASSERT_TRUE(
        loop().runUntil([] { return ::testing::waitsOnlyForWhatComes(HttpClient::kThreadName); }));
    // Counted only after the worker is seen in its open-ended wait. Taken earlier, the count would
    // miss the tail of the pass that delivered the reply, and that work would look like a wake-up.
    const auto before = ::testing::switchesOf(HttpClient::kThreadName);
    // The predicate is never true, so this runs for the full 1.5 seconds, long enough for a
    // one-second timer to fire at least once.
    loop().runUntil([] { return false; }, 1.5);
    EXPECT_EQ(::testing::switchesOf(HttpClient::kThreadName) - before, 0u);

    // The next request is taken at once, and the count sees the thread at work.
    Result second;
    client->get("/api/pub/version", Value(), second.onSuccess(), second.onFailure());
    waitFor(second);
    EXPECT_EQ(second.successes, 1);
    EXPECT_GT(::testing::switchesOf(HttpClient::kThreadName), before);
}

TEST_F(HttpClientTest, PostSendsAUrlEncodedFormBody) {
    service.reply("POST", "/api/user/login", R"({"errCode":200})");
    Result result;
    // The path has no leading slash and still reaches /api/user/login. The empty token must arrive
    // as a field with an empty value; unlike a missing value, an empty string is not left out.
    client->post("api/user/login",
                 Value::dictionary({{"phone", "138 0000"}, {"code", "a&b=中"}, {"token", ""}}),
                 result.onSuccess(), result.onFailure());
    waitFor(result);

    EXPECT_EQ(result.successes, 1);
    const RecordedRequest request = service.lastRequest();
    EXPECT_EQ(request.method, "POST");
    // For a POST the parameters travel in the body alone and are not repeated in the query.
    EXPECT_TRUE(request.query.empty());
    EXPECT_TRUE(request.header("Content-Type")->starts_with("application/x-www-form-urlencoded"));
    const RecordedRequest::Fields expected{
        {"phone", "138 0000"}, {"code", "a&b=中"}, {"token", ""}};
    EXPECT_EQ(request.form, expected);
}

TEST_F(HttpClientTest, MultipartSendsParameterPartsThenFileParts) {
    service.reply("POST", "/api/tools/upload", R"({"errCode":200})");
    // The bytes include a newline, a zero and 0xFF, so a body handled as text or as a
    // zero-terminated string would arrive cut short or altered.
    const Data voice{'#', '!', 'A', 'M', 'R', '\n', 0x00, 0x3C, 0xFF};
    const Data photo{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    Result result;
    client->postMultipart(
        "/api/tools/upload", Value::dictionary({{"uid", "42"}, {"duration", 7}}),
        [&](MultipartFormData& form) {
            form.appendPart("voice", "voice.amr", "audio/AMR", voice);
            form.appendPart("photo", "photo.jpg", "image/jpeg", photo);
        },
        result.onSuccess(), result.onFailure());
    waitFor(result);

    EXPECT_EQ(result.successes, 1);
    const RecordedRequest request = service.lastRequest();
    // Two parameters and two files make four parts. This has to be an ASSERT because the loop
    // below indexes parts by position, and a shorter list would be read past its end.
    ASSERT_EQ(request.parts.size(), 4u);
    struct Expected {
        std::string name, fileName, contentType;
        Data bytes;
    };
    // Parameter parts carry neither a file name nor a content type. Their values are sent as text,
    // so the number 7 becomes the single byte '7' and "42" becomes two bytes.
    const std::vector<Expected> expected{{"uid", "", "", Data{'4', '2'}},
                                         {"duration", "", "", Data{'7'}},
                                         {"voice", "voice.amr", "audio/AMR", voice},
                                         {"photo", "photo.jpg", "image/jpeg", photo}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(request.parts[i].name, expected[i].name);
        EXPECT_EQ(request.parts[i].fileName, expected[i].fileName);
        EXPECT_EQ(request.parts[i].contentType, expected[i].contentType);
        EXPECT_EQ(Data(request.parts[i].bytes.begin(), request.parts[i].bytes.end()),
                  expected[i].bytes);
    }
}

// The client reuses its transfer handles, so an upload, a form and a query follow each other
// on one client here and each must go out as itself alone.
TEST_F(HttpClientTest, EachRequestCarriesNothingOverFromTheOneBefore) {
    service.reply("POST", "/upload", "{}");
    service.reply("POST", "/form", "{}");
    service.reply("GET", "/query", "{}");
    const Value parameters = Value::dictionary({{"k", "v"}});
    struct Case {
        // Takes the Result as an argument because each pass of the loop makes a fresh one, which
        // does not exist yet when the table is built.
        std::function<void(Result&)> send;
        std::string method, path, contentType, body;
        std::size_t parts;
        RecordedRequest::Fields query;
    };
    // The order is the point of this table. The form follows an upload, so leftover parts would
    // show; the query follows a form, so a leftover body, method or content type would show; the
    // last form has no parameters, so a leftover k=v would show. Sorting or splitting the cases
    // would lose these pairings.
    const std::vector<Case> cases{
        {[&](Result& r) {
             // One parameter and one file give the two parts expected below. The recorded body is
             // expected empty for this case, since the content is looked for in the parts.
             client->postMultipart(
                 "/upload", parameters,
                 [](MultipartFormData& form) { form.appendPart("f", "f.bin", "a/b", Data{1}); },
                 r.onSuccess(), r.onFailure());
         },
         "POST",
         "/upload",
         "multipart/form-data",
         "",
         2,
         {}},
        {[&](Result& r) { client->post("/form", parameters, r.onSuccess(), r.onFailure()); },
         "POST",
         "/form",
         "application/x-www-form-urlencoded",
         "k=v",
         0,
         {}},
        {[&](Result& r) { client->get("/query", parameters, r.onSuccess(), r.onFailure()); },
         "GET",
         "/query",
         "",
         "",
         0,
         {{"k", "v"}}},
        {[&](Result& r) { client->post("/form", Value(), r.onSuccess(), r.onFailure()); },
         "POST",
         "/form",
         "application/x-www-form-urlencoded",
         "",
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Result result;
        c.send(result);
        waitFor(result);
        EXPECT_EQ(result.successes, 1);
        const RecordedRequest request = service.lastRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, c.path);
        const std::optional<std::string> type = request.header("Content-Type");
        if (c.contentType.empty()) {
            // A GET has no body, so the header must be absent altogether, not merely different.
            EXPECT_FALSE(type);
        } else {
            // Only the start is compared because a multipart type is followed by its boundary.
            // Testing type first turns a missing header into a failed check instead of a read of
            // an empty optional.
            EXPECT_TRUE(type && type->starts_with(c.contentType));
        }
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.parts.size(), c.parts);
        EXPECT_EQ(request.query, c.query);
        // With Expect: 100-continue a client waits for the server's go-ahead before sending the
        // body. None of these requests may ask for that.
        EXPECT_FALSE(request.header("Expect"));
    }
}

TEST_F(HttpClientTest, PathsResolveToTheHostRoot) {
    service.reply("GET", "/api/x", "{}");
    service.reply("GET", "/full", "{}");
    // A base with a trailing slash behaves the same.
    HttpClient slashed(service.baseUrl() + "/");
    // Nothing is expected to listen at this base. The case that uses it passes a full URL, so it
    // succeeds only if that URL replaces the base entirely.
    HttpClient elsewhere("http://127.0.0.1:1");
    struct Case {
        // A reference, so that the cases use the clients above and do not copy them; those clients
        // must therefore outlive the table.
        HttpClient& client;
        std::string path;
        std::string servedPath;
    };
    // Base and path meet in exactly one slash, whichever side supplies it: a base ending in "/"
    // joined to "/api/x" must give /api/x, not //api/x.
    const std::vector<Case> cases{{*client, "api/x", "/api/x"},
                                  {*client, "/api/x", "/api/x"},
                                  {slashed, "api/x", "/api/x"},
                                  {slashed, "/api/x", "/api/x"},
                                  {elsewhere, service.baseUrl() + "/full", "/full"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Result result;
        c.client.get(c.path, Value(), result.onSuccess(), result.onFailure());
        waitFor(result);
        EXPECT_EQ(result.successes, 1);
        EXPECT_EQ(service.lastRequest().path, c.servedPath);
    }
    EXPECT_EQ(client->resolve("api/x"), service.baseUrl() + "/api/x");
}

TEST_F(HttpClientTest, TransportFailuresEndInTheFailureCallbackOnce) {
    service.reply("GET", "/error", R"({"errCode":500})", 500);
    service.reply("GET", "/garbage", "<html>oops", 200, "application/json");
    service.reply("GET", "/empty", "", 200, "application/json");
    service.reply("GET", "/plain", R"({"errCode":200})", 200, "text/plain");
    service.dropConnection("GET", "/drop");
    struct Case {
        std::string path;
        std::int64_t code;
        int status;
    };
    // The status column is whatever had arrived when the request failed, so it cannot be used to
    // tell success from failure. The dropped connection still reports 200 along with a network
    // error, while a peer that was never properly reached leaves 0. The plain case holds valid
    // JSON and fails on its content type alone.
    const std::vector<Case> cases{
        {"/error", HttpErrorCode::kBadStatus, 500},
        {"/unscripted", HttpErrorCode::kBadStatus, 404},
        {"/garbage", HttpErrorCode::kCannotDecode, 200},
        {"/empty", HttpErrorCode::kCannotDecode, 200},
        {"/plain", HttpErrorCode::kBadContentType, 200},
        {"/drop", HttpErrorCode::kNetwork, 200},
        // TLS is spoken to an https URL, so a plain-HTTP peer fails the handshake.
        {"https://127.0.0.1:" + std::to_string(service.port()) + "/plain", HttpErrorCode::kNetwork,
         0},
        {"http://127.0.0.1:1/closed", HttpErrorCode::kNetwork, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Result result;
        auto operation = client->get(c.path, Value(), result.onSuccess(), result.onFailure());
        waitFor(result);
        // Runs whatever is still queued, so that a second callback would be counted. Stopping at
        // the first one would make the checks for exactly one failure meaningless.
        loop().runUntilIdle();
        EXPECT_EQ(result.successes, 0);
        EXPECT_EQ(result.failures, 1);
        EXPECT_EQ(result.error.code, c.code);
        EXPECT_FALSE(result.error.domain.empty());
        EXPECT_EQ(operation->statusCode(), c.status);
        // The error stays on the operation too, so code that kept only the operation can read the
        // same outcome later.
        EXPECT_EQ(operation->error(), result.error);
    }
}

TEST_F(HttpClientTest, AcceptableContentTypesAreSettableAndCaseBlind) {
    service.reply("GET", "/plain", R"({"a":1})", 200, "text/plain");
    service.reply("GET", "/json", R"({"a":2})", 200, "Application/JSON; charset=utf-8");
    struct Case {
        std::vector<std::string> accepted;
        std::string path;
        bool succeeds;
    };
    const std::vector<std::string> defaults = client->acceptableContentTypes();
    EXPECT_EQ(defaults, (std::vector<std::string>{"text/html", "text/javascript", "text/json",
                                                  "application/json"}));
    // A listed type matches in any letter case, and parameters such as the charset are ignored, so
    // "Application/JSON; charset=utf-8" passes as application/json. An empty list accepts every
    // type instead of refusing all.
    const std::vector<Case> cases{{defaults, "/json", true},
                                  {defaults, "/plain", false},
                                  {{"TEXT/PLAIN"}, "/plain", true},
                                  {{"text/plain"}, "/json", false},
                                  {{}, "/plain", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The list belongs to the client and stays until replaced, so each case sets its own,
        // including those that want the defaults.
        client->setAcceptableContentTypes(c.accepted);
        Result result;
        client->get(c.path, Value(), result.onSuccess(), result.onFailure());
        waitFor(result);
        EXPECT_EQ(result.successes == 1, c.succeeds);
    }
}

TEST_F(HttpClientTest, GetDataHandsOverTheRawBytesOfAnyType) {
    // The length is given because the text holds a zero byte, at which a plain literal would end
    // after two bytes. The full count is four binary bytes plus nine for " not json", 13 in all.
    const std::string jpeg("\xFF\xD8\x00\x01 not json", 13);
    service.reply("GET", "/img/a.jpg", jpeg, 200, "image/jpeg");
    Result result;
    // image/jpeg is not among the default acceptable types, yet this succeeds: getData neither
    // applies that list nor tries to decode the body.
    auto operation = client->getData(service.baseUrl() + "/img/a.jpg", Value(), result.onSuccess(),
                                     result.onFailure());
    waitFor(result);
    ASSERT_EQ(result.successes, 1);
    const Data expected(jpeg.begin(), jpeg.end());
    EXPECT_EQ(result.reply.asData(), expected);
    EXPECT_EQ(operation->responseData(), expected);
}

TEST_F(HttpClientTest, GetDataHoldsTheBodyOnce) {
    service.reply("GET", "/clip", std::string(4096, 'x'), 200, "audio/amr");
    std::shared_ptr<HttpOperation> operation;
    Data taken;
    client->getData(
        "/clip", Value(),
        [&](const std::shared_ptr<HttpOperation>& op, const Value& reply) {
            operation = op;
            // Compares addresses, not contents: the reply and the operation must share one buffer,
            // so a large download is not held twice.
            EXPECT_EQ(&op->responseData(), &reply.asData());
            // Taking the bytes empties the operation, and with it the shared reply, so anything
            // that still needs the reply has to read it before this step.
            taken = op->takeResponseData();
        },
        nullptr);
    // There is no Result here, so the operation set by the success callback marks the end. With no
    // failure callback given, a failed request would leave it null and this wait would fail the
    // test.
    ASSERT_TRUE(loop().runUntil([&] { return operation != nullptr; }));
    EXPECT_EQ(taken, Data(4096, 'x'));
    EXPECT_TRUE(operation->responseData().empty());
}

// A reply is bounded by what it decodes to, not by what crossed the wire.
TEST_F(HttpClientTest, RepliesPastTheSizeLimitFailCleanly) {
    // Valid JSON of 1,048,578 bytes, nearly all spaces, which compress to very little. A limit
    // that counted received bytes could let it through; one that counts decoded bytes cannot.
    const std::string inflating = "[" + std::string(1 << 20, ' ') + "]";
    service.reply("GET", "/inflating", inflating);
    // 65,534 spaces and two brackets make 65,536 bytes, exactly the limit set below, which shows
    // that the limit itself is still allowed.
    service.reply("GET", "/exact", "[" + std::string(65534, ' ') + "]");
    service.reply("GET", "/bytes", std::string(100000, 'b'), 200, "image/jpeg");
    // At most 65,536 bytes per reply and a deadline of 10 seconds, generous enough that size alone
    // decides these cases.
    client->setLimits({65536, 10});
    struct Case {
        std::string path;
        bool bytes;
        bool succeeds;
    };
    for (const Case& c : {Case{"/inflating", false, false}, Case{"/exact", false, true},
                          Case{"/bytes", true, false}}) {
        SCOPED_TRACE(c.path);
        Result result;
        auto operation =
            c.bytes ? client->getData(c.path, Value(), result.onSuccess(), result.onFailure())
                    : client->get(c.path, Value(), result.onSuccess(), result.onFailure());
        waitFor(result);
        loop().runUntilIdle();
        EXPECT_EQ(result.successes + result.failures, 1);
        EXPECT_EQ(result.successes == 1, c.succeeds);
        if (!c.succeeds) {
            EXPECT_EQ(result.error.code, HttpErrorCode::kReplyTooLarge);
            // What had been received before the limit was passed is dropped, so a caller cannot
            // mistake a truncated body for a whole one.
            EXPECT_TRUE(operation->responseData().empty());
        }
    }
    // Confirms that gzip was offered, since a size limit on decoded bytes matters only if
    // compressed replies can come. A missing header counts as an empty one and fails the check.
    EXPECT_NE(service.lastRequest().header("Accept-Encoding").value_or("").find("gzip"),
              std::string::npos);
}

TEST_F(HttpClientTest, ATricklingReplyFailsAtTheDeadline) {
    FakeReply slow{std::string(200, ' '), 200, "application/json"};
    // 200 bytes at 0.02 seconds each would take about 4 seconds against a deadline of 0.2. Bytes
    // keep arriving all along, so a time-out on silence would not fire; the deadline has to cover
    // the whole transfer.
    slow.secondsPerByte = 0.02;
    service.reply("GET", "/slow", [slow](const RecordedRequest&) { return slow; });
    client->setLimits({HttpLimits::api().maxReplyBytes, 0.2});
    Result result;
    client->get("/slow", Value(), result.onSuccess(), result.onFailure());
    waitFor(result);
    loop().runUntilIdle();
    EXPECT_EQ(result.failures, 1);
    EXPECT_EQ(result.error.code, HttpErrorCode::kTimedOut);
}

TEST_F(HttpClientTest, LimitsOfEachKindComeFromTheSettings) {
    EXPECT_EQ(HttpLimits::api().maxReplyBytes, std::size_t{8} << 20);
    EXPECT_EQ(HttpLimits::clips().deadlineSeconds, 120);
    Config::shared().setForTesting("api_reply_limit_bytes", "1000");
    Config::shared().setForTesting("image_deadline_seconds", "2.5");
    // A negative limit is not taken at face value: the check below expects the built-in 16 MiB in
    // its place.
    Config::shared().setForTesting("clip_reply_limit_bytes", "-5");
    // The same call gave 8 MiB a few lines up, so the settings are read at each call and not fixed
    // at first use.
    EXPECT_EQ(HttpLimits::api().maxReplyBytes, 1000u);
    EXPECT_EQ(HttpLimits::images().deadlineSeconds, 2.5);
    EXPECT_EQ(HttpLimits::clips().maxReplyBytes, std::size_t{16} << 20);
    // A client built after the change starts out with the configured API limits, without a call to
    // setLimits.
    EXPECT_EQ(HttpClient(service.baseUrl()).limits().maxReplyBytes, 1000u);
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToWebSchemes) {
    // Builds a handler that answers 302 with the given Location. The reply is captured by value
    // because the local one is gone by the time the service calls the handler.
    const auto redirectTo = [](std::string location) {
        FakeReply reply{"", 302, "text/html"};
        reply.headers = {{"Location", std::move(location)}};
        return [reply](const RecordedRequest&) { return reply; };
    };
    service.reply("GET", "/moved", redirectTo("/api/pub/version"));
    service.reply("GET", "/api/pub/version", R"({"errCode":200})");
    service.reply("GET", "/to-file", redirectTo("file:///etc/passwd"));

    Result followed;
    client->get("/moved", Value(), followed.onSuccess(), followed.onFailure());
    waitFor(followed);
    EXPECT_EQ(followed.successes, 1);
    EXPECT_EQ(followed.reply["errCode"].asInt(), 200);

    Result refused;
    // Sent with getData so that no content-type check can be the cause of the failure: the scheme
    // of the redirect target alone ends it, as a bad URL.
    client->getData("/to-file", Value(), refused.onSuccess(), refused.onFailure());
    waitFor(refused);
    EXPECT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.error.code, HttpErrorCode::kBadUrl);

    // A page reports the redirect instead of following it, wherever it points.
    Result page;
    client->getPage(service.baseUrl() + "/to-file", page.onSuccess(), page.onFailure());
    waitFor(page);
    ASSERT_EQ(page.successes, 1);
    EXPECT_EQ(page.operation->statusCode(), 302);
    EXPECT_EQ(page.operation->redirectURL(), "file:///etc/passwd");
    // One request from getData and one from getPage: neither was repeated after the redirect.
    EXPECT_EQ(service.requests("GET", "/to-file").size(), 2u);
}

TEST_F(HttpClientTest, CompressedRepliesAreAskedForUnlessSwitchedOff) {
    service.reply("GET", "/api/pub/version", R"({"errCode":200})");
    for (const bool compressed : {true, false}) {
        // Changed on a live client between two requests, so the setting has to take effect from
        // the next request on.
        client->setAcceptsCompressedReplies(compressed);
        Result result;
        client->get("/api/pub/version", Value(), result.onSuccess(), result.onFailure());
        waitFor(result);
        EXPECT_EQ(service.lastRequest().header("Accept-Encoding").has_value(), compressed);
    }
}

TEST_F(HttpClientTest, CancellingAHeldRequestFailsItOnceAndNeverSucceeds) {
    service.reply("GET", "/api/home/list", R"({"errCode":200})");
    service.hold("GET", "/api/home/list");
    Result result;
    auto operation = client->get("/api/home/list", Value(), result.onSuccess(), result.onFailure());
    // Waits until the service has the request in hand, so that the cancel hits a transfer under
    // way and not one that is still queued.
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/api/home/list") == 1; }));
    EXPECT_EQ(operation->state(), HttpOperation::State::Executing);

    operation->cancel();
    // The second cancel must change nothing; the failure count at the end would be 2 if it
    // reported again.
    operation->cancel();
    EXPECT_TRUE(operation->isCancelled());
    waitFor(result);
    // The real reply is let go only after the cancellation was reported, to show that a late reply
    // cannot turn into a success or a second failure.
    service.release("GET", "/api/home/list");

    // A later request completing shows the worker has moved past the released reply.
    service.reply("GET", "/after", "{}");
    Result after;
    client->get("/after", Value(), after.onSuccess(), after.onFailure());
    waitFor(after);
    loop().runUntilIdle();

    EXPECT_EQ(result.failures, 1);
    EXPECT_EQ(result.successes, 0);
    EXPECT_EQ(result.error.code, HttpErrorCode::kCancelled);
    EXPECT_TRUE(client->operations().empty());
}

TEST_F(HttpClientTest, CancelOperationsWalksTheQueueWithTags) {
    service.hold("GET", "/list");
    service.hold("POST", "/list");
    // Only the identity of these objects matters: they stand as observers and are compared by
    // pointer, so the numbers inside play no part.
    auto screen = std::make_shared<int>(1);
    auto otherScreen = std::make_shared<int>(2);
    struct Sent {
        std::shared_ptr<int> observer;
        std::int64_t method;
        bool cancelled;
    };
    // Each of the two uncancelled rows breaks one half of the condition used below: the second has
    // the right observer but method 1, the third has method 0 but another observer. Only the first
    // meets both.
    const std::vector<Sent> sent{{screen, 0, true}, {screen, 1, false}, {otherScreen, 0, false}};
    // Sized before any callback is taken. Growing the vector later could move its elements and
    // leave callbacks writing to freed memory.
    std::vector<Result> results(sent.size());
    std::vector<std::shared_ptr<HttpOperation>> operations;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        auto op =
            sent[i].method == 0
                ? client->get("/list", Value(), results[i].onSuccess(), results[i].onFailure())
                : client->post("/list", Value(), results[i].onSuccess(), results[i].onFailure());
        // Tags can be attached after the call returns because no callback runs before the loop
        // turns.
        op->setObserver(sent[i].observer);
        op->setRequestMethod(sent[i].method);
        operations.push_back(op);
    }
    EXPECT_EQ(client->operations(), operations);

    const std::size_t count = client->cancelOperations([&](const HttpOperation& op) {
        return op.observer() == screen && op.requestMethod() != 1;
    });
    EXPECT_EQ(count, 1u);
    ASSERT_TRUE(loop().runUntil([&] { return results[0].ended(); }));
    loop().runUntilIdle();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(operations[i]->isCancelled(), sent[i].cancelled);
        // The two requests that were not cancelled are still held by the service, so at this point
        // they must have reported nothing.
        EXPECT_EQ(results[i].failures, sent[i].cancelled ? 1 : 0);
    }
    service.release("GET", "/list");
    service.release("POST", "/list");
    ASSERT_TRUE(loop().runUntil([&] { return results[1].ended() && results[2].ended(); }));
    EXPECT_EQ(results[1].failures + results[2].failures, 2);  // unscripted: 404
}

TEST_F(HttpClientTest, CallbacksNeverRunInsideTheCall) {
    service.reply("GET", "/ok", "{}");
    // Has no base, so a relative path cannot be resolved. Even this immediate error must be
    // reported later through the loop, not from inside get.
    HttpClient baseless;
    struct Case {
        std::string name;
        std::function<std::shared_ptr<HttpOperation>(HttpSuccess, HttpFailure)> send;
    };
    const std::vector<Case> cases{
        {"success", [&](auto s, auto f) { return client->get("/ok", Value(), s, f); }},
        {"no base URL", [&](auto s, auto f) { return baseless.get("/ok", Value(), s, f); }},
        {"cancelled at once", [&](auto s, auto f) {
             auto op = client->get("/ok", Value(), s, f);
             op->cancel();
             return op;
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool returned = false;
        bool seenAfterReturn = false;
        int calls = 0;
        auto record = [&] {
            ++calls;
            // Copies the flag as it stands when the callback runs. A callback made from within
            // send would find it still false, because it is set only after send has returned.
            seenAfterReturn = returned;
        };
        c.send([&](const auto&, const Value&) { record(); },
               [&](const auto&, const Error&) { record(); });
        returned = true;
        ASSERT_TRUE(loop().runUntil([&] { return calls > 0; }));
        loop().runUntilIdle();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(seenAfterReturn);
    }
}

TEST_F(HttpClientTest, NetworkActivityLastsUntilTheLastCallback) {
    service.reply("GET", "/a", "{}");
    service.hold("GET", "/b");
    service.reply("GET", "/b", "{}");
    std::vector<bool> changes;
    // The handler should hear changes only, not requests: two overlapping requests must yield one
    // true and one false.
    client->setNetworkActivityHandler([&](bool active) { changes.push_back(active); });
    EXPECT_FALSE(client->isNetworkActive());

    Result a, b;
    client->get("/a", Value(), a.onSuccess(), a.onFailure());
    client->get("/b", Value(), b.onSuccess(), b.onFailure());
    // Activity starts as soon as a request is made, before the loop has run at all.
    EXPECT_TRUE(client->isNetworkActive());
    waitFor(a);
    EXPECT_TRUE(client->isNetworkActive());

    bool activeInCallback = true;
    service.release("GET", "/b");
    ASSERT_TRUE(loop().runUntil([&] { return b.ended(); }));
    // Read after the loop has returned from the callback of b, not within it. With no request
    // left, activity has already ended by then, before the loop is run until idle.
    activeInCallback = client->isNetworkActive();
    loop().runUntilIdle();
    EXPECT_FALSE(activeInCallback);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsOutstandingWork) {
    service.hold("GET", "/slow");
    Result result;
    auto operation = client->get("/slow", Value(), result.onSuccess(), result.onFailure());
    ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", "/slow") == 1; }));
    // Destroyed while the service still holds the reply. The failure must nevertheless reach the
    // loop afterwards, when the client itself is gone.
    client.reset();
    waitFor(result);
    EXPECT_EQ(result.failures, 1);
    EXPECT_EQ(result.error.code, HttpErrorCode::kCancelled);
    service.release("GET", "/slow");
}

TEST_F(HttpClientTest, AClientHeldOnlyByItsCallbacksLivesUntilTheyRan) {
    service.reply("GET", "/stat", R"({"a":1})", 200, "text/plain");
    Result result;
    {
        auto oneOff = std::make_shared<HttpClient>();
        oneOff->setAcceptableContentTypes({"text/plain"});
        // Once this block ends, only the two callbacks hold the client. Destroying a client
        // cancels its requests, so if the callbacks were dropped early this would end in a
        // cancellation and not a success.
        oneOff->get(
            service.baseUrl() + "/stat", Value(),
            [oneOff, success = result.onSuccess()](const auto& op, const Value& v) {
                success(op, v);
            },
            [oneOff, failure = result.onFailure()](const auto& op, const Error& e) {
                failure(op, e);
            });
    }
    waitFor(result);
    EXPECT_EQ(result.successes, 1);
    EXPECT_EQ(result.reply["a"].asInt(), 1);
}

TEST_F(HttpClientTest, ObserverTagDoesNotKeepTheObserverAlive) {
    auto observer = std::make_shared<std::string>("screen");
    Result result;
    auto operation = client->get("/x", Value(), result.onSuccess(), result.onFailure());
    // The operation refers to the observer without owning it: after the reset below the tag reads
    // as null, while the plain tags keep their values.
    operation->setObserver(observer);
    operation->setCategory("list");
    operation->setRequestType(1);
    EXPECT_EQ(operation->observer(), observer);
    observer.reset();
    EXPECT_EQ(operation->observer(), nullptr);
    EXPECT_EQ(operation->category(), "list");
    EXPECT_EQ(operation->requestType(), 1);
    // Nothing is scripted for /x, so this ends in a failure, which is not checked. The wait is
    // there so that no callback is left to write to result after the test returns.
    waitFor(result);
}

TEST_F(HttpClientTest, SharedClientFollowsTheConfiguredApiHost) {
    Config::shared().setForTesting("api_host", service.baseUrl());
    service.reply("GET", "/api/pub/version", R"({"errCode":200})");
    EXPECT_EQ(HttpClient::shared().baseUrl(), service.baseUrl());
    Result result;
    HttpClient::shared().get("api/pub/version", Value(), result.onSuccess(), result.onFailure());
    waitFor(result);
    EXPECT_EQ(result.successes, 1);

    // The reset makes the next call to shared() pick up the new host; a shared client kept from
    // before would still report the fake service's address. Only the base URL is read afterwards,
    // so nothing has to listen there.
    TestReset::resetAll();
    Config::shared().setForTesting("api_host", "http://127.0.0.1:9");
    EXPECT_EQ(HttpClient::shared().baseUrl(), "http://127.0.0.1:9");
}

}  // namespace
}  // namespace sys
