/*
 * Drives a Dispatcher with hand-built requests against a real SQLite file, and checks the reply
 * codes, the log lines and the rows left behind. The fixture registers a few small routes, then
 * builds the pool and the dispatcher on top of them. It also keeps a Store of its own on the same
 * file, which creates the tables and later counts rows from outside the dispatcher's transactions.
 */
#include "tools/demoservice/Dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "tools/demoservice/ApiError.h"

namespace demoservice {
namespace {

// Shared by the dispatcher and the tests that sign; with two different salts a signed request
// would end in kBadSignature before its handler ran.
constexpr const char* kSalt = "Disp4tchSalt";

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time off each other's file.
        file_ = std::filesystem::temp_directory_path() /
                ("dispatcher-test-" + std::to_string(::getpid()) + ".sqlite");
        // A file left by a run that never reached TearDown would make the CREATE TABLE below fail.
        std::filesystem::remove(file_);
        store_.emplace(file_);
        store_->execute("CREATE TABLE notes (text TEXT NOT NULL)");
        store_->execute("CREATE TABLE sessions (token_hash TEXT, uid INTEGER, expires_at INTEGER)");

        // Writes a note, then fails the way the "fail" parameter asks.
        definition_.routes().post("/notes/add", [](const ApiRequest& request) {
            // Written before any failure, so a count of 0 afterwards shows a rollback and not a
            // handler that stopped early.
            request.store().run("INSERT INTO notes (text) VALUES (?)", {request.text("text")});
            const std::string fail = request.text("fail");
            if (fail == "refuse") throw ApiError(kBadRequest, "refused");
            // Not an ApiError, so it passes callRoute's inner catch and unwinds the uncommitted
            // transaction on its way to the outer one.
            if (fail == "crash") throw std::runtime_error("crash");
            if (fail == "reply") return ApiReply::failure(409, "taken");
            return ApiReply::success();
        });
        definition_.routes().post(
            "/upload",
            [](const ApiRequest& request) {
                const UploadedFile* voice = request.file("voice");
                // -1 tells a missing voice part from an empty one, which gives 0.
                return ApiReply::success(sys::Value::dictionary(
                    {{"bytes", voice ? static_cast<std::int64_t>(voice->bytes.size()) : -1}}));
            },
            {.signature = SignatureRule::ifPresent()});
        definition_.routes().get(
            "/notes/count",
            [](const ApiRequest& request) {
                return ApiReply::success(sys::Value::dictionary(
                    {{"count", static_cast<std::int64_t>(
                                   request.store().query("SELECT * FROM notes").size())}}));
            },
            {.readsOnly = true});
        definition_.routes().get(
            "/notes/sneak",
            [](const ApiRequest& request) {
                request.store().run("INSERT INTO notes (text) VALUES ('sneaked')");
                return ApiReply::success();
            },
            {.readsOnly = true});
        // Bytes that cannot be read: the store fails as the path asks.
        definition_.routes().raw("/files/", [this](std::string_view rest, Store& store) {
            if (rest == "broken") store.query("SELECT bytes FROM no_such_table");
            if (rest == "full") fillUp();
            return RawReply{200, "text/plain", "bytes"};
        });
        // The dispatcher keeps references to the definition and the pool, so the pool has to exist
        // first and go last.
        stores_.emplace(file_);
        dispatcher_.emplace(
            definition_, *stores_, RequestSignature(kSalt), [] { return 0; }, "http://127.0.0.1:1");
    }

    // Tears down in reverse order of use, and removes the files only once the stores on them are
    // gone.
    void TearDown() override {
        dispatcher_.reset();
        stores_.reset();
        store_.reset();
        std::filesystem::remove(file_);
        std::filesystem::remove(fullFile());
    }

    // A store that may not grow (SQLite's own limit, failing as a full disk does) written to.
    std::filesystem::path fullFile() const { return file_.string() + "-full"; }
    // At SQLite's default page size of 4096 bytes, 8 pages hold 32768 bytes, far too few for the
    // 1000000-byte blob, so the insert throws. The separate file leaves the main store untouched.
    void fillUp() const {
        Store full(fullFile());
        full.execute("CREATE TABLE IF NOT EXISTS t (b BLOB); PRAGMA max_page_count = 8");
        full.run("INSERT INTO t (b) VALUES (zeroblob(1000000))");
    }

    sys::Value send(const IncomingRequest& request) {
        return sys::Json::decode(dispatcher_->handle(request).body).value_or(sys::Value());
    }

    // Reads through the fixture's own connection, so it sees only committed rows.
    std::size_t noteCount() { return store_->query("SELECT * FROM notes").size(); }

    std::filesystem::path file_;
    std::optional<Store> store_;
    std::optional<StorePool> stores_;
    ServiceDefinition definition_;
    std::optional<Dispatcher> dispatcher_;
};

TEST_F(DispatcherTest, OnlyASuccessfulRequestKeepsWhatItWrote) {
    struct Case {
        const char* fail;
        std::int64_t code;
        std::size_t notes;
    };
    // The counts are running totals over one store: the succeeding case comes last because its
    // note would stay for any case after it.
    const Case cases[] = {{"refuse", kBadRequest, 0},
                          {"crash", kInternalError, 0},
                          {"reply", 409, 0},
                          {"no", 200, 1}};
    for (const Case& c : cases) {
        const std::string s = *RequestSignature(kSalt).sign({{"text", "hello"}, {"fail", c.fail}});
        const IncomingRequest request{
            .method = "POST",
            .path = "/notes/add",
            .formBody = std::string("text=hello&fail=") + c.fail + "&s=" + s};
        EXPECT_EQ(send(request)["errCode"].asInt(), c.code) << c.fail;
        EXPECT_EQ(noteCount(), c.notes) << c.fail;
    }
}

TEST_F(DispatcherTest, UploadsAreCheckedWhenTheCallerSignedThem) {
    sys::Log::Capture log;
    // The token part has no file name and becomes a parameter; the voice part has one and reaches
    // the handler as a file of 6 bytes.
    const IncomingRequest unsigned_{
        .method = "POST",
        .path = "/upload",
        .parts = {{"token", "", "", "abc"}, {"voice", "voice", "audio/AMR", "#!AMR\n"}}};
    const sys::Value reply = send(unsigned_);
    EXPECT_EQ(reply["errCode"].asInt(), 200);
    EXPECT_EQ(reply["data"]["bytes"].asInt(), 6);
    EXPECT_TRUE(log.contains("POST /upload -> 200 (unsigned upload)"));

    IncomingRequest forged = unsigned_;
    forged.parts.push_back({"s", "", "", "0123456789ABCDEF0123456789ABCDEF"});
    EXPECT_EQ(send(forged)["errCode"].asInt(), kBadSignature);

    // Same route and token, but with no parts the request does not count as multipart, so the
    // missing "s" is refused.
    const IncomingRequest unsignedForm{
        .method = "POST", .path = "/upload", .formBody = "token=abc"};
    EXPECT_EQ(send(unsignedForm)["errCode"].asInt(), kBadSignature) << "forms are always signed";

    IncomingRequest signedUpload = unsigned_;
    // Only the token is signed, since file parts never enter the parameters the signature is
    // computed from.
    signedUpload.parts.push_back({"s", "", "", *RequestSignature(kSalt).sign({{"token", "abc"}})});
    EXPECT_EQ(send(signedUpload)["errCode"].asInt(), 200);
}

// Bytes the store cannot give are a server error, or "come again" when the disk is full, with
// a line in the log; never a 200.
TEST_F(DispatcherTest, BytesTheStoreCannotGiveAreAServerErrorInTheLog) {
    sys::Log::Capture log;
    struct Case {
        const char* path;
        int status;
        const char* logged;
    };
    // The failing cases stop before the closing bracket, so the rest of SQLite's message is left
    // open.
    const Case cases[] = {
        {"/files/broken", 500, "GET /files/broken -> 500 (prepare: no such table"},
        {"/files/full", 503, "GET /files/full -> 503 (step: database or disk is full"},
        {"/files/fine", 200, "GET /files/fine -> 200"}};
    for (const Case& c : cases) {
        const OutgoingReply reply = dispatcher_->handle({.method = "GET", .path = c.path});
        EXPECT_EQ(reply.status, c.status) << c.path;
        EXPECT_TRUE(log.contains(c.logged)) << c.path;
    }
}

TEST_F(DispatcherTest, ReadsRunBesideTheWriterAndCannotWrite) {
    const auto count = [this] {
        const IncomingRequest request{.method = "GET", .path = "/notes/count"};
        return send(request)["data"]["count"].asInt();
    };
    // Declared outside the block because the future of std::async waits in its destructor. Should
    // a read ever block on the writer, the transaction and lease end first and the test fails
    // instead of hanging.
    std::future<std::int64_t> read;
    {
        // A writer in the middle of its transaction: a read neither waits for it nor sees it.
        const StorePool::Lease writing = stores_->writer();
        Store::Transaction transaction(writing.store());
        writing.store().run("INSERT INTO notes (text) VALUES ('pending')");
        read = std::async(std::launch::async, count);
        EXPECT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        transaction.commit();
    }
    // The read finished before the commit, so it counted 0 although the pending row was already
    // inserted.
    EXPECT_EQ(read.get(), 0);
    EXPECT_EQ(count(), 1);

    const IncomingRequest sneak{.method = "GET", .path = "/notes/sneak"};
    // The handler would return success; the error comes from its insert failing inside a Read
    // transaction.
    EXPECT_EQ(send(sneak)["errCode"].asInt(), kInternalError) << "a reading route cannot write";
    // The one row is "pending" from above.
    EXPECT_EQ(noteCount(), 1u);
}

}  // namespace
}  // namespace demoservice
