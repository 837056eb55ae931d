/*
 * Runs the demo service inside the test process and checks it from outside: over HTTP, through its
 * captured log lines, and by reading its SQLite store on a second connection. The fixture
 * DemoServiceTest starts a service on a fresh data folder for each test, and the fixtures derived
 * from it add helpers for one group of endpoints. A typical test signs in (askForCode, then
 * loggedCode, then the login route), passes the token with its requests and compares decoded Reply
 * objects. The clock now_ is shared with the service and takes effect at once, while storage_,
 * connections_ and storedFileFound_ count only from the next start(), so they are set before it.
 */
#include "tools/demoservice/DemoService.h"
#include "tools/demoservice/RequestNonces.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <malloc.h>
#include <poll.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#endif
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/File.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/kits/PaymentNotice.h"
#include "testing/FileSizeLimit.h"
#include "testing/LoopbackSocket.h"
#include "tools/demoservice/ErrorCodes.h"
#include "tools/demoservice/RequestSignature.h"
#include "tools/demoservice/SeedLoader.h"
#include "tools/demoservice/ServiceDay.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/SessionTokens.h"
#include "tools/demoservice/Store.h"
#include "tools/demoservice/StoredFiles.h"
#include "tools/demoservice/endpoints/GrabEndpoints.h"
#include "tools/demoservice/endpoints/TextLimits.h"
#include "tools/demoservice/endpoints/ToolsEndpoints.h"

namespace demoservice {
namespace {

// The fixture hands this salt to the service in start(), and signedParams, askForCode and the
// sign-in tests sign with the same one. If the two sides differed, signed requests would be
// refused as badly signed, so change it in this one place only.
constexpr const char* kServiceSalt = "Te5tSalt0123";
// Signs the payment provider's notices in the tests and is given to the service as payNotifyKey. A
// notice signed with another key must be refused, which the red packet test checks with a key of
// its own.
constexpr const char* kPayKey = "PayN0tifyKey";
// Where the test clock begins. In UTC+8, the zone of the service's days, it reads 06:13:20, so a
// test has 17 hours, 46 minutes and 40 seconds before the day changes. Adding 24 * 3600 lands at
// the same hour of the next day, which is how the daily limits are renewed here.
constexpr std::int64_t kStart = 1'700'000'000;

using Params = std::vector<std::pair<std::string, std::string>>;

// One answer taken apart, with the service's JSON envelope decoded into json. A request that got
// no answer leaves the defaults, so status 0 means that nothing came back; the upload loop of the
// full-disk test also uses 0 as its mark for "not refused yet".
struct Reply {
    int status = 0;
    std::string contentType;
    std::string body;
    sys::Value json;

    // The envelope's own result code, which is separate from the HTTP status: many refusals arrive
    // with a normal status and say what went wrong only here, so tests compare this code and look
    // at status where the HTTP layer itself is under test.
    std::int64_t errCode() const { return json["errCode"].asInt(); }
    std::string errMsg() const { return json["errMsg"].asString(); }
    // The reference points into this reply's json. Tests that call it on a temporary either finish
    // with it in the same statement or copy the value (an auto variable or a lambda's return value
    // does so); binding a reference to the data of a temporary reply would leave it dangling.
    const sys::Value& data() const { return json["data"]; }
};

// Builds the text used both as a query string and as a form body. Key and value are escaped
// separately, so an ampersand or equals sign inside a value cannot split a pair, and the order and
// repeats of the vector are kept: the test that sends one key twice depends on that.
std::string encoded(const Params& params) {
    std::string text;
    for (const auto& [key, value] : params) {
        if (!text.empty()) text += '&';
        text += sys::percentEscape(key, "-._~") + "=" + sys::percentEscape(value, "-._~");
    }
    return text;
}

// The parameters with "s" added as the client's request engine adds it.
Params signedParams(Params params) {
    // Only the pairs that take part in the signature go in here; params itself is returned whole,
    // so what is left out of the signature is still sent.
    RequestSignature::Plain plain;
    for (const auto& [key, value] : params) {
        // A key with a bracket, such as "ids[]" or "size[top]", names an element of an array or
        // dictionary. The signing rule leaves those out, so signing them here would make a digest
        // the service does not expect.
        if (key.find('[') == std::string::npos) plain.emplace(key, value);
    }
    // sign() gives nothing when there is no value to sign, as with an empty list or one whose only
    // value is empty. Then no "s" is added, and the request goes out as an empty one would: a
    // plain get(path, {}) works on the public routes.
    if (auto s = RequestSignature(kServiceSalt).sign(plain)) params.emplace_back("s", *s);
    return params;
}

// Turns the HTTP library's result into a Reply without failing the test itself. A transport error
// gives the default Reply, and a body that is not JSON (a picture or a web page) leaves json empty
// while status, content type and body are still filled in, so page tests can use it too.
Reply replyOf(const httplib::Result& result) {
    Reply reply;
    if (!result) return reply;
    reply.status = result->status;
    reply.contentType = result->get_header_value("Content-Type");
    reply.body = result->body;
    if (auto json = sys::Json::decode(result->body)) reply.json = *json;
    return reply;
}

// The start of a JPEG file: what the service takes as a picture.
constexpr std::string_view kJpeg{"\xFF\xD8\xFF\xE0 a picture", 13};

// The routes of a man's private data, each asked with his "uid".
constexpr const char* kMansPrivateRoutes[] = {
    "/api/tools/size_edit",     "/api/tools/photo_list",         "/api/tools/barrage",
    "/api/tools/size_kid_list", "/api/tools/lack_info",          "/api/user/boy_buylist",
    "/api/user/boy_info",       "/api/goods/goods_like_listall", "/api/tools/get_boyinfo"};

// SQLite's own file layer with the syncs of write-ahead logs counted, the default for the
// connections opened while one stands (the service's writer opens as the service starts); those
// connections count on after it, when SQLite's layer is the default again. A log keeps the
// methods SQLite gave it, only its sync counted.
class CountedLogSyncs {
public:
    // Registers the counting layer as SQLite's default. It must stand before the connection to be
    // watched is opened, because a connection picks its file layer when it opens and keeps it; the
    // durability test therefore wraps its start() in the lifetime of one of these.
    CountedLogSyncs() {
        static std::once_flag made;
        // Done once per process. Connections opened under an earlier instance still point at the
        // static layer and its method table, so those objects are filled in one time and never
        // rebuilt beneath them.
        std::call_once(made, [] {
            // The layer below is looked up before this one is registered. Asked afterwards, SQLite
            // would answer with the counting layer itself, and open() would call itself without
            // end.
            below_ = sqlite3_vfs_find(nullptr);
            // A copy of SQLite's own layer, so that everything but opening files works as before,
            // including the size it reserves for a file object: the layer below writes its own
            // file structure into that space.
            vfs_ = *below_;
            // The link belongs to SQLite's list of registered layers; the copy must not carry over
            // the original's place in that list.
            vfs_.pNext = nullptr;
            // SQLite tells layers apart by name, so the copy has its own and the original stays
            // registered beside it, ready to be made the default again.
            vfs_.zName = "drapolix-counted-log-syncs";
            vfs_.xOpen = open;
        });
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Only the default changes back. The counting layer stays registered, because connections
    // opened through it may go on using it after this object is gone.
    ~CountedLogSyncs() { sqlite3_vfs_register(below_, 1); }
    CountedLogSyncs(const CountedLogSyncs&) = delete;
    CountedLogSyncs& operator=(const CountedLogSyncs&) = delete;

    // The running total of log syncs since the process began. Nothing resets it, so a caller
    // compares two readings taken around the request it is interested in.
    static int count() { return syncs_.load(); }

private:
    // Opens the file through the layer below and then, for a write-ahead log, swaps in the counted
    // method table. The layer passed on is below_ and not the one SQLite handed in, as the real
    // open function belongs to that layer.
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        const int result = below_->xOpen(below_, name, file, flags, outFlags);
        // Other files, such as the database itself, keep their methods uncounted. A file whose
        // methods are still null was not really opened, so there is nothing to replace.
        if (result == SQLITE_OK && (flags & SQLITE_OPEN_WAL) && file->pMethods) {
            static std::once_flag taken;
            // The first log opened supplies the template: its methods are copied and only the sync
            // entry is exchanged. Locking, shared memory and the rest go straight to SQLite's
            // functions, and the copy has to be static because open files keep pointing at it.
            std::call_once(taken, [&] {
                logMethods_ = file->pMethods;
                countedMethods_ = *logMethods_;
                // SQLite takes a plain function pointer here, so the lambda captures nothing and
                // reaches the counter and the real methods through static members.
                countedMethods_.xSync = [](sqlite3_file* log, int syncFlags) {
                    ++syncs_;
                    return logMethods_->xSync(log, syncFlags);
                };
            });
            // Only a file that has the very table the template was made from may get the counted
            // one; with a different table, calls would go to functions meant for another kind of
            // file. Such a log would simply go uncounted.
            if (file->pMethods == logMethods_) file->pMethods = &countedMethods_;
        }
        return result;
    }

    static inline sqlite3_vfs* below_ = nullptr;
    static inline sqlite3_vfs vfs_{};
    static inline const sqlite3_io_methods* logMethods_ = nullptr;
    static inline sqlite3_io_methods countedMethods_{};
    // Atomic because the service's threads sync the log while the test thread reads the count.
    static inline std::atomic<int> syncs_{0};
};

// The base of the endpoint tests. It owns one service in this process, its data folder, its clock
// and the capture of its log, and it offers the steps the tests are built from: start() to
// restart, get() and post() to ask, signIn() for a token and stored() to look into the database.
class DemoServiceTest : public ::testing::Test {
protected:
    // Each test gets its own folder: the process id keeps test programs running side by side
    // apart, and the counter keeps the tests of one program apart.
    void SetUp() override {
        static std::atomic<int> counter{0};
        folder_ =
            std::filesystem::temp_directory_path() /
            ("demoservice-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // A crashed run whose process id has come round again may have left a folder of this name.
        // Removing it makes sure the service seeds a new store and does not open an old one.
        std::filesystem::remove_all(folder_);
        // The capture begins before the service does, so the lines written while it starts are
        // there to be checked too.
        log_.emplace();
        start();
    }

    // The order matters: the service goes first because its threads still write to the log and to
    // the store, then the capture, and the folder last, once nothing has files open in it.
    void TearDown() override {
        service_.reset();
        log_.reset();
        std::filesystem::remove_all(folder_);
    }

    // Starts the service, or restarts it on the same folder so that a test can see what survives.
    // The clock, the log capture and the folder are kept; the port may change, so clients and base
    // addresses are asked for afresh afterwards.
    void start(bool reset = false, std::size_t maxBodyBytes = 8 * 1024 * 1024,
               std::shared_ptr<LogFile> logFile = nullptr) {
        // The old service must be gone before the new one is built: a data folder belongs to one
        // service at a time, and a second one on it is refused. If the new one throws, service_
        // stays empty and the test may call start() again.
        service_.reset();
        DemoService::Options options;
        options.logFile = std::move(logFile);
        options.dataFolder = folder_;
        options.reset = reset;
        options.signingSalt = kServiceSalt;
        options.payNotifyKey = kPayKey;
        // The service asks this for the time whenever it needs it, so moving now_ ages tokens,
        // codes and daily counts at once, without waiting and without a restart.
        options.now = [this] { return now_.load(); };
        options.maxBodyBytes = maxBodyBytes;
        // The limits and the hook are copied from the fixture at this moment. Changing those
        // members later has no effect on a running service, which is why tests set them and then
        // call start() again.
        options.storage = storage_;
        options.connections = connections_;
        options.storedFileFoundForTesting = storedFileFound_;
        service_ = std::make_unique<DemoService>(std::move(options));
    }

    // A new client, and so a new connection, for each call. Tests that want to reuse a connection
    // keep one client in a variable, and those about slow bodies or chosen addresses open their
    // own sockets.
    httplib::Client client() const { return httplib::Client("127.0.0.1", service_->port()); }

    // Sends the parameters in the query string, signed unless told otherwise. Tests pass
    // sign=false when they have already added an "s" of their own, or when the refusal of an
    // unsigned request is the point.
    Reply get(const std::string& path, const Params& params, bool sign = true) {
        return replyOf(client().Get(path + "?" + encoded(sign ? signedParams(params) : params)));
    }
    Reply post(const std::string& path, const Params& params, bool sign = true) {
        return replyOf(client().Post(path, encoded(sign ? signedParams(params) : params),
                                     "application/x-www-form-urlencoded"));
    }

    // The login screen signs the number itself, then the engine signs the whole again.
    Reply askForCode(const std::string& mobile) {
        // signTwice first signs the fields named in the second argument, here only the number, and
        // then signs the whole with that first digest among the values. The result is sent as the
        // one "s", so post() must not sign again.
        const RequestSignature::Plain plain{{"mobile", mobile}, {"device_os", "ios"}};
        const auto s = RequestSignature(kServiceSalt).signTwice(plain, {"mobile"});
        return post("/api/user/code",
                    {{"mobile", mobile}, {"device_os", "ios"}, {"s", s.value_or("")}},
                    /*sign=*/false);
    }

    // The code of the latest "SMS" to the number, read from the log as a person would.
    std::string loggedCode(const std::string& mobile) const {
        // Goes through all captured lines and keeps the last match, as a number may have been sent
        // several codes and a newer one replaces the older. The code is the last six characters of
        // the line; the result is empty when the log holds none for this number.
        std::string code;
        for (const auto& line : log_->lines()) {
            if (line.starts_with("code for " + mobile + ": ")) code = line.substr(line.size() - 6);
        }
        return code;
    }

    // Signs in with the logged code; the token.
    std::string signIn(const std::string& mobile) {
        // Goes the whole way a user does: ask for a code, read it, trade it for a token. Each call
        // uses up one of the five codes a number may get in an hour of the test clock, so a test
        // that signs one number in many times has to move now_ on.
        const Reply sent = askForCode(mobile);
        EXPECT_EQ(sent.errCode(), kSuccess) << sent.body;
        const Reply login =
            post("/api/user/mobile_login", {{"mobile", mobile}, {"code", loggedCode(mobile)}});
        EXPECT_EQ(login.errCode(), kSuccess) << login.body;
        return login.data()["token"].asString();
    }

    // A new account on `mobile` makes itself a goddess with an avatar and a nickname, as
    // onboarding does, so that it may grab: its token and its uid.
    std::pair<std::string, std::string> selfMadeGoddess(const std::string& mobile) {
        // Unlike signIn(), this keeps the login reply, as the caller needs the uid as well as the
        // token. The styles step is not taken, so the account's onboarding is still open; a test
        // that needs it finished sends the styles itself.
        askForCode(mobile);
        const Reply login =
            post("/api/user/mobile_login", {{"mobile", mobile}, {"code", loggedCode(mobile)}});
        const std::string token = login.data()["token"].asString();
        httplib::MultipartFormDataItems profile{
            {"avatar", std::string(kJpeg), "avatar", "image/jpeg"}};
        // The text fields are signed together and then added as parts without a file name. The
        // picture is not part of the signature, since only plain fields are signed.
        for (const auto& [key, value] :
             signedParams({{"token", token}, {"nickname", "新来的"}, {"sex", "0"}})) {
            profile.push_back({key, value, "", ""});
        }
        EXPECT_EQ(replyOf(client().Post("/api/user/edit", profile)).errCode(), kSuccess);
        return {token, login.data()["uid"].asString()};
    }
    // The routes of the man's private data that answer `token` with anything but "no such user".
    std::vector<std::string> opened(const std::string& token, const std::string& man) {
        // Asks each private route in turn and collects those that did not answer kNotFound. Any
        // other answer counts as open, an error too, so a route that refuses a stranger in some
        // other way would show up in the list and fail the test.
        std::vector<std::string> open;
        for (const char* route : kMansPrivateRoutes) {
            if (get(route, {{"token", token}, {"uid", man}, {"nextpage", "0"}}).errCode() !=
                kNotFound) {
                open.emplace_back(route);
            }
        }
        return open;
    }

    // How many entries a paged list holds, walking its pages as the list screens do.
    std::size_t listedCount(const std::string& path, Params params) {
        // Starts at cursor "0" and follows each reply's "nextpage" until it is "0" again or empty,
        // adding up the rows. It shows whether a counter on one screen agrees with the list that
        // counter opens.
        std::size_t count = 0;
        std::string cursor = "0";
        // Twenty pages at most, so a cursor that never reaches its end cannot keep the test
        // running. A list longer than that would be counted short.
        for (int page = 0; page < 20; ++page) {
            Params pageParams = params;
            pageParams.emplace_back("nextpage", cursor);
            const Reply reply = get(path, pageParams);
            EXPECT_EQ(reply.errCode(), kSuccess) << path << " " << reply.body;
            count += reply.data()["list"].count();
            cursor = reply.data()["nextpage"].asString();
            // "0" stands both for the first page and for the end, so the check comes after the
            // page has been counted. A list that sends no cursor at all reads as empty text and
            // ends here after one page.
            if (cursor.empty() || cursor == "0") break;
        }
        return count;
    }

    // A number the store holds ("SELECT ... AS n"), read beside the service as sqlite3 would.
    std::int64_t stored(const std::string& sql, const std::vector<sys::Value>& params = {}) {
        // Opens a second connection to the store's file for the one question and closes it again,
        // so it sees what the service has committed. The SQL must yield a row with a column called
        // n; a COUNT or SUM does so on an empty table too, while a plain SELECT needs its row to
        // exist.
        Store store(folder_ / "demo.sqlite");
        return store.queryOne(sql, params)->get("n").asInt();
    }

    std::filesystem::path folder_;
    // Atomic because the test thread moves the clock while the service's threads read it through
    // the function given in start().
    std::atomic<std::int64_t> now_{kStart};
    // What users may store, and the connection layer's limits, for the next start().
    StorageLimits storage_;
    // Tests about the connection cap and the number of workers change this and then restart, as
    // the running service keeps the limits it was started with.
    ConnectionLimits connections_;
    // Run by the service when a request finds a stored file's row, before it opens or reads
    // the file; set before start().
    std::function<void()> storedFileFound_;
    // Declared after the clock and the limits, so that it is destroyed before them even without
    // TearDown: its threads read now_ through the callback.
    std::unique_ptr<DemoService> service_;
    // Held in an optional so that a test can end the capture early, or replace it with a fresh one
    // to forget the earlier lines. TearDown ends it after the service; left to the members' own
    // order it would go first.
    std::optional<sys::Log::Capture> log_;
};

// Checks the signing rule against fixed digests, without a service. If the rule ever changes by
// accident on this side, client and service built from this code would still agree with each
// other, and only these constants would tell.
TEST(RequestSignatureTest, MatchesTheClientsRule) {
    // Digests worked out by hand from the rule, not by this code.
    const RequestSignature signature(kServiceSalt);
    // The values cover a space, a slash, a character beyond ASCII and an empty value in one
    // digest, so a difference in how any of them is escaped changes the result.
    EXPECT_EQ(signature.sign({{"a", "1"}, {"b", "a b/中"}, {"c", ""}, {"s", "OLD"}}),
              "396275059EC6668D3641D9FDDAD65E1D");
    // With nothing but an empty value there is nothing to sign. No digest comes back, which is
    // different from the digest of an empty text; signedParams relies on it to leave "s" off.
    EXPECT_EQ(signature.sign({{"c", ""}}), std::nullopt);
    // The login screen signs {"mobile"}; the engine then signs the whole, the first "s" included.
    EXPECT_EQ(
        signature.signTwice({{"device_os", "ios"}, {"mobile", "13800000001"}, {"version", "1.0.0"}},
                            {"mobile"}),
        "F407A1F8CA632B57DB61D9FB56DB09DC");
}

// The public reads ran as writes, one at a time on the store's one writer: with a few clients
// they queued behind each other, and a write held elsewhere kept them waiting. They answer
// beside a write in progress now.
TEST_F(DemoServiceTest, PublicReadsAnswerWhileAWriteHoldsTheStore) {
    // The requests run while another connection has an open write transaction on the same file, so
    // they answer only if they read a snapshot and do not wait for the writer.
    const Params params{{"device_os", "ios"}, {"version", "1.0.0"}, {"sys_ver", "8.1"}};
    Store other(folder_ / "demo.sqlite");
    Store::Transaction writing(other);
    // The update is what takes the write lock, and it is never committed. It also leaves a mark
    // that a reader must not see.
    other.run("UPDATE app_settings SET value = 'pending' WHERE key = 'version_title'");
    for (const char* path : {"/api/pub/version", "/api/pub/job_list", "/api/pub/star_list"}) {
        const Reply reply = get(path, params);
        EXPECT_EQ(reply.errCode(), kSuccess) << path << ": " << reply.errMsg();
    }
    // A reader that answered during the write must have seen the last committed title. "pending"
    // here would mean that it had read uncommitted data.
    EXPECT_NE(get("/api/pub/version", params).data()["title"].asString(), "pending");
}

// Follows the signature through its cases: a good one, a value altered after signing, no signature
// at all, and extra keys that the rule does not cover. The bad one and the absent one have
// messages of their own, so a client can tell which it sent.
TEST_F(DemoServiceTest, GoodSignaturePassesAndAChangedParameterIsRefused) {
    const Params params{{"device_os", "ios"}, {"version", "1.0.0"}, {"sys_ver", "8.1"}};
    const Reply good = get("/api/config/config_msg", params);
    EXPECT_EQ(good.status, 200);
    EXPECT_TRUE(good.contentType.starts_with("application/json")) << good.contentType;
    EXPECT_EQ(good.errCode(), kSuccess);
    EXPECT_FALSE(good.data()["goddess_push_msg"].asString().empty());
    const Reply version = get("/api/pub/version", params);
    EXPECT_EQ(version.errCode(), kSuccess);
    EXPECT_EQ(version.data()["status"].asString(), "0") << "no update to offer";

    Params changed = signedParams(params);
    // Entry 1 is the version. The "s" at the end of the list still belongs to the old value, so
    // the request is well formed but no longer matches its digest.
    changed[1].second = "1.0.1";
    const Reply refused = get("/api/config/config_msg", changed, /*sign=*/false);
    EXPECT_EQ(refused.errCode(), kBadSignature);
    EXPECT_EQ(refused.errMsg(), "签名错误");

    EXPECT_EQ(get("/api/config/config_msg", params, /*sign=*/false).errMsg(), "缺少签名");

    // Arrays and dictionaries are not signed: adding them leaves the signature good.
    Params withContainers = signedParams(params);
    // These two are added after signing, and the old digest must still be good. Were the service
    // to count bracketed keys, this request would be refused, and so would clients that send
    // lists.
    withContainers.emplace_back("ids[]", "1");
    withContainers.emplace_back("size[top]", "M");
    EXPECT_EQ(get("/api/config/config_msg", withContainers, /*sign=*/false).errCode(), kSuccess);
}

// A token is 32 characters, and without one the route answers kLoginExpired, the same code as for
// a made-up token or one past its time. The app needs one reaction for the three: send the user to
// sign in.
TEST_F(DemoServiceTest, SignedInRoutesWantAGoodToken) {
    const std::string token = signIn("13900000001");
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(get("/api/user/search", {{"token", token}}).errCode(), kSuccess);

    EXPECT_EQ(get("/api/user/search", {}).errCode(), kLoginExpired);
    EXPECT_EQ(get("/api/user/search", {{"token", "0123456789abcdef0123456789abcdef"}}).errCode(),
              kLoginExpired);
    // Exactly thirty days after the sign-in the token is already refused, as no time passes on the
    // test clock by itself. The last good moment is thus one second earlier.
    now_ += 30 * 24 * 3600;
    const Reply expired = get("/api/user/search", {{"token", token}});
    EXPECT_EQ(expired.errCode(), kLoginExpired);
    EXPECT_FALSE(expired.errMsg().empty());
}

// Walks through the ways a sign-in fails: a number that is not one, a code nobody asked for, and a
// second try once a code has been used. At the end the whole log is searched for the token,
// because a person may read codes there but never a session.
TEST_F(DemoServiceTest, SignInNeedsTheLoggedCode) {
    EXPECT_EQ(askForCode("12345").errCode(), kBadRequest);
    EXPECT_EQ(
        post("/api/user/mobile_login", {{"mobile", "13800000001"}, {"code", "000000"}}).errMsg(),
        "验证码错误或已过期");

    const std::string token = signIn("13800000001");
    const Reply again = post("/api/user/mobile_login", {{"mobile", "13800000001"}, {"code", "x"}});
    EXPECT_EQ(again.errCode(), kBadRequest) << "a code signs in once";
    EXPECT_FALSE(token.empty());
    ASSERT_FALSE(log_->lines().empty());
    for (const auto& line : log_->lines()) {
        EXPECT_EQ(line.find(token), std::string::npos) << "tokens are never logged: " << line;
    }
}

// Twelve seeded people come back over two pages, then the cursor returns to "0". The checks after
// that are about what a row shows: it depends on who is asking, so the same man is looked up once
// by another user and once by himself.
TEST_F(DemoServiceTest, PagingWalksToTheEndAndStops) {
    const std::string token = signIn("13800000002");
    std::vector<std::string> names;
    std::string cursor = "0";
    int pages = 0;
    do {
        const Reply page = get("/api/user/search", {{"token", token}, {"nextpage", cursor}});
        ASSERT_EQ(page.errCode(), kSuccess) << page.body;
        for (const auto& user : *page.data()["list"].asArray()) {
            names.push_back(user["nickname"].asString());
        }
        cursor = page.data()["nextpage"].asString();
        ++pages;
    } while (cursor != "0" && pages < 10);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front(), "林默");

    const Reply found = get("/api/user/search", {{"token", token}, {"title", "林"}});
    EXPECT_EQ(found.data()["list"].count(), 2u);  // 林默, 林夕
    EXPECT_EQ(found.data()["nextpage"].asString(), "0");
    const auto& first = found.data()["list"].at(0);
    EXPECT_EQ(first["sex"].asString(), "1");
    EXPECT_EQ(first["avatar"].asString(), service_->baseUrl() + "/pic/avatar/1001_man.png");
    EXPECT_TRUE(first["mobile"].isNone()) << "numbers stay inside the service";
    EXPECT_EQ(first["nickname"].asString(), "林默");
    // Another man's size and year of birth are his; the account's state is its own business.
    for (const char* own : {"height", "weight", "age", "isFirst", "edit_switch", "permission"}) {
        // A field kept from the caller is absent from the row and not sent as an empty text, so
        // the test asks for "none" and not for an empty string.
        EXPECT_TRUE(first[own].isNone()) << own;
    }
    // The same search by the man himself: his height is there, which shows that the fields above
    // were withheld from the other caller and are not simply unset.
    const Reply himself =
        get("/api/user/search", {{"token", signIn("13800000001")}, {"title", "林默"}});
    EXPECT_FALSE(himself.data()["list"].at(0)["height"].asString().empty()) << "his own, he sees";
    // Wildcards are searched for as text.
    EXPECT_EQ(get("/api/user/search", {{"token", token}, {"title", "%"}}).data()["list"].count(),
              0u);
}

// Each case breaks one thing in an otherwise ordinary request and expects a code and a readable
// message. The last requests show that the service still answers afterwards and that outside text
// reaches the log escaped.
TEST_F(DemoServiceTest, MalformedInputGetsAClearError) {
    const std::string token = signIn("13800000003");
    struct Case {
        const char* what;
        Reply reply;
        std::int64_t code;
    };
    httplib::Client raw = client();
    // The replies are fetched while the table is being built, so all the bad requests have been
    // sent before the first check runs.
    const Case cases[] = {
        {"unknown path", get("/api/nothing/here", {}), kNotFound},
        {"wrong method", post("/api/config/config_msg", {}), kWrongMethod},
        {"repeated key", get("/api/config/config_msg", {{"a", "1"}, {"a", "2"}}), kBadRequest},
        {"bad cursor", get("/api/user/search", {{"token", token}, {"nextpage", "x"}}), kBadRequest},
        {"missing parameter", post("/api/user/code", {{"device_os", "ios"}}), kBadRequest},
        {"json body", replyOf(raw.Post("/api/user/code", "{}", "application/json")), kBadRequest},
        {"garbage multipart",
         replyOf(raw.Post("/api/user/code", "--x\r\nnonsense", "multipart/form-data; boundary=x")),
         kBadRequest},
    };
    for (const Case& c : cases) {
        // The loop prints the name of the case and the body, so one failing row does not hide the
        // others and can be told from them.
        EXPECT_EQ(c.reply.errCode(), c.code) << c.what << ": " << c.reply.body;
        EXPECT_FALSE(c.reply.errMsg().empty()) << c.what;
    }
    EXPECT_EQ(get("/api/config/config_msg", {}).errCode(), kSuccess) << "still answering";

    // Outside text cannot start a log line of its own.
    const std::string forged = "x\ncode for 13800000001: 123456";
    get("/api/config/config_msg", {{forged, "1"}, {forged, "2"}});
    EXPECT_TRUE(log_->contains("x\\x0acode for 13800000001: 123456"));
}

// A method the path does not take gets 405 with an Allow header naming those it does, while an
// unknown path gets 404 without one. The path is thus looked at before the method: a strange
// method on an unknown path is still a 404.
TEST_F(DemoServiceTest, OtherMethodsAreRefusedWithWhatThePathTakes) {
    httplib::Client raw = client();
    // Methods the parser does not know, and methods spelt in lower case, are other methods.
    const auto sent = [&](const char* method, const char* path) {
        httplib::Request request;
        request.method = method;
        request.path = path;
        return raw.send(request);
    };
    const struct {
        httplib::Result reply;
        int status;
        const char* allow;
    } cases[] = {
        {raw.Put("/api/config/config_msg", "x", "text/plain"), 405, "GET, HEAD"},
        {raw.Delete("/api/user/code"), 405, "POST"},
        {raw.Patch("/pic/avatar/1001_man.png", "x", "text/plain"), 405, "GET, HEAD"},
        {raw.Options("/api/config/config_msg"), 405, "GET, HEAD"},
        {raw.Put("/api/nothing/here", "x", "text/plain"), 404, ""},
        {raw.Delete("/pic"), 404, ""},
        {sent("FOO", "/api/config/config_msg"), 405, "GET, HEAD"},
        {sent("get", "/api/config/config_msg"), 405, "GET, HEAD"},
        {sent("post", "/api/user/code"), 405, "POST"},
        {sent("BREW", "/api/nothing/here"), 404, ""},
    };
    for (const auto& c : cases) {
        // A service that dropped the connection on a strange method would give no reply at all;
        // this stops the test with the library's error before the reply is read.
        ASSERT_TRUE(c.reply) << httplib::to_string(c.reply.error());
        EXPECT_EQ(c.reply->status, c.status) << c.reply->body;
        EXPECT_EQ(c.reply->get_header_value("Allow"), c.allow);
        // For these refusals the envelope repeats the HTTP status as its code, so one expected
        // number serves for both.
        EXPECT_EQ(replyOf(c.reply).errCode(), c.status) << c.reply->body;
    }
    EXPECT_EQ(get("/api/config/config_msg", {}).errCode(), kSuccess);
}

// Compares HEAD with GET on a picture, a JSON route and two paths that are not found, headers
// included, so the length HEAD names is the one GET would send. Then one range is asked, to show
// that it is a cut of the same bytes.
TEST_F(DemoServiceTest, HeadAnswersWhatGetWouldWithoutTheBodyAndARangeIsAPart) {
    httplib::Client raw = client();
    for (const char* path : {"/pic/avatar/1001_man.png", "/api/pub/version", "/api/nothing/here",
                             "/pic/avatar/none.gif"}) {
        const auto got = raw.Get(path);
        const auto head = raw.Head(path);
        ASSERT_TRUE(got && head) << path;
        EXPECT_EQ(head->status, got->status) << path;
        // The whole header set must be equal, and not just the length. A header that GET alone
        // sends, or one whose value differs between the two, fails here.
        EXPECT_EQ(head->headers, got->headers) << path;
        EXPECT_EQ(head->body, "") << path;
        EXPECT_NE(got->body, "") << path;
    }
    const auto whole = raw.Get("/pic/avatar/1001_man.png");
    const auto part = raw.Get("/pic/avatar/1001_man.png", {{"Range", "bytes=0-9"}});
    ASSERT_TRUE(whole && part);
    EXPECT_EQ(part->status, 206);
    // The end of a range is included, so bytes 0 to 9 are ten bytes, and Content-Range names the
    // size of the whole picture after the slash.
    EXPECT_EQ(part->body, whole->body.substr(0, 10));
    EXPECT_EQ(part->get_header_value("Content-Range"),
              "bytes 0-9/" + std::to_string(whole->body.size()));
}

// A range of many overlapping parts once built every part into one reply in memory: a short
// head made the reply, and the service, as large as it liked. A few parts that do not overlap
// are answered; anything else gets the whole file, and the log says which.
TEST_F(DemoServiceTest, ARangeGetsAFewPartsThatDoNotOverlapOrTheWholeFile) {
    constexpr const char* kPicture = "/pic/avatar/1001_man.png";
    httplib::Client raw = client();
    const auto got = raw.Get(kPicture);
    ASSERT_TRUE(got);
    const std::string whole = got->body;
    const std::size_t size = whole.size();
    // The tail of each Content-Range, such as "/5000" for a picture of 5000 bytes. The expected
    // values are built from the size the first request got, so the test does not depend on how
    // large the drawing is.
    const std::string total = "/" + std::to_string(size);
    // A thousand ranges, each of them the whole file, in a header of about three kilobytes.
    // Answered part by part it would be a thousand copies of the picture; the expected reply is
    // the picture once.
    std::string manyOverlapping = "bytes=0-";
    for (int i = 1; i < 1000; ++i) manyOverlapping += ",0-";
    const struct {
        std::string range;
        int status;
        std::string contentRange;
        std::string body;
    } cases[] = {
        {"bytes=0-9", 206, "bytes 0-9" + total, whole.substr(0, 10)},
        {"bytes=-5", 206,
         "bytes " + std::to_string(size - 5) + "-" + std::to_string(size - 1) + total,
         whole.substr(size - 5)},
        {"bytes=" + std::to_string(size - 3) + "-", 206,
         "bytes " + std::to_string(size - 3) + "-" + std::to_string(size - 1) + total,
         whole.substr(size - 3)},
        {"bytes=10-999999999", 206, "bytes 10-" + std::to_string(size - 1) + total,
         whole.substr(10)},
        {manyOverlapping, 200, "", whole},
        {"bytes=0-9,5-14", 200, "", whole},
        {"bytes=9-5", 200, "", whole},
        {"items=0-9", 200, "", whole},
        {"bytes=" + std::to_string(size) + "-", 416, "bytes */" + std::to_string(size), ""},
        {"bytes=-0", 416, "bytes */" + std::to_string(size), ""},
    };
    std::vector<std::string> logged;
    for (const auto& c : cases) {
        const auto reply = raw.Get(kPicture, {{"Range", c.range}});
        ASSERT_TRUE(reply) << c.range.substr(0, 40);
        EXPECT_EQ(reply->status, c.status) << c.range.substr(0, 40);
        EXPECT_EQ(reply->get_header_value("Content-Range"), c.contentRange)
            << c.range.substr(0, 40);
        // A 416 carries an error text and not a piece of the picture, so its body is not compared.
        if (c.status != 416) {
            EXPECT_EQ(reply->body, c.body) << c.range.substr(0, 40);
        }
        // The log lines expected, in the order the requests are sent. The status in each tells a
        // part from the whole, which is how a reader of the log sees that a range was not
        // honoured.
        logged.push_back(std::string("GET ") + kPicture + " -> " + std::to_string(c.status));
    }
    // Two parts that do not overlap, in the order asked.
    const auto parts = raw.Get(kPicture, {{"Range", "bytes=20-24, 0-4"}});
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->status, 206);
    const std::string type = parts->get_header_value("Content-Type");
    ASSERT_TRUE(type.starts_with("multipart/byteranges; boundary=")) << type;
    const std::string boundary = type.substr(type.find('=') + 1);
    EXPECT_EQ(parts->body, "--" + boundary +
                               "\r\nContent-Type: image/png\r\nContent-Range: bytes 20-24" + total +
                               "\r\n\r\n" + whole.substr(20, 5) + "\r\n--" + boundary +
                               "\r\nContent-Type: image/png\r\nContent-Range: bytes 0-4" + total +
                               "\r\n\r\n" + whole.substr(0, 5) + "\r\n--" + boundary + "--\r\n");
    logged.push_back(std::string("GET ") + kPicture + " -> 206");

    std::vector<std::string> lines;
    for (const std::string& line : log_->lines()) {
        if (line.starts_with(std::string("GET ") + kPicture)) lines.push_back(line);
    }
    // The picture was first fetched without a range, and that request's line is not in the
    // expected list.
    lines.erase(lines.begin());  // the whole picture first
    EXPECT_EQ(lines, logged);
}

// Two limits are at work. A form of 100,000 digits is refused although the service takes bodies of
// 8 MB, because form routes have a smaller limit; then the service is restarted with a limit of 1
// KB, and 2,000 digits are too many.
TEST_F(DemoServiceTest, OversizedBodiesAreRefused) {
    // A form route takes texts and ids: far less than an upload.
    const Reply form = post("/api/user/code", {{"mobile", std::string(100'000, '1')}});
    EXPECT_EQ(form.status, 413) << form.body;
    EXPECT_EQ(form.errCode(), kTooLarge) << form.body;

    start(/*reset=*/false, /*maxBodyBytes=*/1024);
    const Reply reply = post("/api/user/code", {{"mobile", std::string(2000, '1')}});
    EXPECT_EQ(reply.status, 413) << reply.body;
    EXPECT_EQ(reply.errCode(), kTooLarge) << reply.body;
    EXPECT_FALSE(reply.errMsg().empty());
    // A refused body must not leave its connection or worker in a bad state: an ordinary request
    // is answered right after.
    EXPECT_EQ(get("/api/config/config_msg", {}).errCode(), kSuccess);
}

// A client socket that sends a request's head and the start of its body (a form naming no
// user: "nickname=" and `sent` bytes in all), then stays silent; from a loopback address of
// its choice.
class StalledBody {
public:
    // The promised length and the bytes really sent are chosen separately, so a test can hold a
    // body one byte short of its end or barely begun. The form names no token, so the service
    // cannot charge it to a user.
    StalledBody(int port, const std::string& path, const char* from = "127.0.0.1",
                std::size_t declared = 100'000, std::size_t sent = 9)
        : fd_(testing::connectToLoopback(port, from)) {
        std::string start = "POST " + path +
                            " HTTP/1.1\r\nHost: x\r\nContent-Type: "
                            "application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(declared) + "\r\n\r\nnickname=";
        // "nickname=" is nine characters, so the text is brought to the head plus exactly `sent`
        // body bytes: nine leaves it as it is, more adds x's, fewer cuts the field name short.
        start.resize(start.size() - 9 + sent, 'x');
        // True only when the whole text was taken. The no-signal flag matters because the service
        // may close the connection while a large body is still being sent; without it the write
        // would end the test program.
        sent_ = fd_ >= 0 && ::send(fd_, start.data(), start.size(), MSG_NOSIGNAL) ==
                                static_cast<ssize_t>(start.size());
    }
    // Closing the socket frees the connection in the service, so a stalled body lasts exactly as
    // long as its object; tests keep them in a vector to hold many at once.
    ~StalledBody() {
        if (fd_ >= 0) ::close(fd_);
    }
    StalledBody(const StalledBody&) = delete;
    StalledBody& operator=(const StalledBody&) = delete;
    bool sent() const { return sent_; }

    // What the service answered within ten seconds, until it closed the connection.
    std::string answer() const {
        std::string received;
        char buffer[4096];
        // A thousand waits of at most ten milliseconds give the ten seconds. A turn that finds
        // nothing goes round again; data is added, and a closed or reset connection ends the loop
        // with what has arrived so far.
        for (int turn = 0; turn < 1000; ++turn) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 10) <= 0) continue;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received;
    }

private:
    int fd_;
    bool sent_ = false;
};

// Sixty-four connections each promise a body and send only its first nine bytes. If a waiting body
// took a worker, the ordinary request would have to wait behind them, and the one-second bound
// would be missed.
TEST_F(DemoServiceTest, SlowBodiesLeaveOrdinaryRequestsAnswered) {
    std::vector<std::unique_ptr<StalledBody>> stalled;
    for (int i = 0; i < 64; ++i) {
        stalled.push_back(std::make_unique<StalledBody>(service_->port(), "/api/user/edit"));
        ASSERT_TRUE(stalled.back()->sent());
    }
    // Whoever sends bodies slowly holds connections, not the workers that answer others: the
    // service stays available within a second.
    const auto asked = std::chrono::steady_clock::now();
    const Reply ordinary = get("/api/config/config_msg", {});
    EXPECT_EQ(ordinary.errCode(), kSuccess) << ordinary.body;
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
}

// Any local process may connect from as many loopback addresses as it likes: bodies are paid
// for by the signed-in users who send them, and those naming nobody share one small part of
// the budget. Eight 8 MB bodies short of their last byte, from four addresses, once held all
// of it, and signed-in users' posts were refused.
TEST_F(DemoServiceTest, BodiesHeldByAClientNamingNobodyLeaveSignedInUsersPosting) {
    const std::string token = signIn("13800000001");
    constexpr std::size_t kBody = 8 * 1024 * 1024;
    std::vector<std::unique_ptr<StalledBody>> held;
    for (int i = 0; i < 8; ++i) {
        // With i running from 0 to 7 the last number of the loopback address goes 2, 3, 4, 5 and
        // round again: four addresses with two bodies each. A limit for each address alone would
        // not be enough to keep them within bounds.
        const std::string from = "127.0.0." + std::to_string(2 + i % 4);
        // Whether the sockets could send everything is not checked, because the service is free to
        // refuse them early. What counts is how the signed-in user fares below.
        held.push_back(std::make_unique<StalledBody>(service_->port(), "/api/user/edit",
                                                     from.c_str(), kBody, kBody - 1));
    }
    int refused = 0;
    for (int i = 0; i < 20; ++i) {
        const Reply edit =
            post("/api/user/edit", {{"token", token}, {"nickname", "林默" + std::to_string(i)}});
        // The refusals are added up and compared once, so the message shows how many of the twenty
        // were turned away and not just the first.
        refused += edit.errCode() == kSuccess ? 0 : 1;
    }
    EXPECT_EQ(refused, 0);
}

// One connection naming nobody, sending 8 MB less a few bytes and then nothing, once held the
// whole share of the requests without a sign-in: nobody could ask for a code or sign in.
TEST_F(DemoServiceTest, AConnectionNamingNobodyHoldsItsOwnShareAndSigningInStaysOpen) {
    constexpr std::size_t kBody = 8 * 1024 * 1024;
    // Twelve bytes short of the 8 MB promised, so the request never completes. The socket stays
    // open for the whole test, and the sign-in further down happens while it is held.
    const StalledBody held(service_->port(), "/api/user/edit", "127.0.0.1", kBody, kBody - 12);
    ASSERT_TRUE(held.sent());
    // The connection is told 503 and closed once it goes past what one nameless connection may
    // hold. answer() waits for that, so the sign-in that follows is tried after the refusal and
    // not in a race with it.
    EXPECT_TRUE(held.answer().starts_with("HTTP/1.1 503")) << "refused past its own share";
    EXPECT_FALSE(signIn("13800000001").empty());
    EXPECT_TRUE(log_->contains("POST /api/user/edit -> 503 (bodies waiting hold their share)"))
        << "the connection layer's refusals are logged too";
}

// A connection closed for a new one at the cap was closed silently: the log names it and why.
TEST_F(DemoServiceTest, AConnectionClosedForANewOneAtTheCapIsLogged) {
    // A cap of two with two stalled uploads leaves no place for a third connection, so the service
    // must close one of them to take the next request.
    connections_.maxConnections = 2;
    // No grace and a minimum rate of 1 MB a second make a body that has sent nine bytes count as
    // too slow at once. The test need not wait for a connection to become slow.
    connections_.liveBodyGrace = std::chrono::milliseconds(0);
    connections_.liveBodyBytesPerSecond = 1024 * 1024;  // a held body is below it at once
    start();
    const StalledBody first(service_->port(), "/api/user/edit");
    const StalledBody second(service_->port(), "/api/user/edit");
    ASSERT_TRUE(first.sent() && second.sent());
    // This is the third connection. It must be answered, which shows that a stalled one gave way,
    // and the log line checked below names the request that was closed and the reason.
    const auto version = client().Get("/api/pub/version");
    ASSERT_TRUE(version) << httplib::to_string(version.error());
    EXPECT_TRUE(log_->contains(
        "POST /api/user/edit -> closed for a new connection at the cap: its body came at "));
}

// 128 connections naming nobody, each declaring an 8 MB body and sending 64 KB, once held the
// whole share of the requests without a sign-in: every code request and sign-in got 503.
TEST_F(DemoServiceTest, NamelessUploadsLeaveCodeRequestsAndSignInsRoom) {
    // Together the 128 connections promise 1 GB and really send 8 MB. Each of them stays below
    // what a single connection may hold, unlike the one of the test before, so here it is their
    // number that counts.
    constexpr std::size_t kBody = 8 * 1024 * 1024;
    std::vector<std::unique_ptr<StalledBody>> held;
    for (int i = 0; i < 128; ++i) {
        held.push_back(std::make_unique<StalledBody>(service_->port(), "/api/user/edit",
                                                     "127.0.0.1", kBody, 64 * 1024));
        ASSERT_TRUE(held.back()->sent());
    }
    // Each number asks for a code and then signs in, which asks for another: two codes a number
    // and six in all from one address, well within the hourly limits, so a refusal could come only
    // from the held bodies.
    for (const std::string mobile : {"13800000001", "13800000002", "13900000001"}) {
        EXPECT_EQ(askForCode(mobile).errCode(), kSuccess) << mobile;
        EXPECT_FALSE(signIn(mobile).empty()) << mobile;
    }
}

// A chunked request does not say how long it is, so the service has to count as it reads and stop
// at the limit. The token is fetched before the restart, which works because sessions are kept in
// the store.
TEST_F(DemoServiceTest, ChunkedAndMultipartBodiesStopAtTheLimitAndKeepNothing) {
    const std::string token = signIn("13800000001");
    start(/*reset=*/false, /*maxBodyBytes=*/4096);
    // Sent in pieces without a length, as a chunked body.
    const auto chunked = [&](const std::string& path, const std::string& body,
                             const std::string& type) {
        // The library calls this again and again with the bytes already sent; it hands out up to
        // 1,000 at a time and says when the body is complete. Without done() the request would
        // never end.
        return replyOf(client().Post(
            path,
            [&](std::size_t offset, httplib::DataSink& sink) {
                const std::size_t piece = std::min<std::size_t>(1000, body.size() - offset);
                sink.write(body.data() + offset, piece);
                if (offset + piece == body.size()) sink.done();
                return true;
            },
            type.c_str()));
    };
    const std::string form = encoded(signedParams({{"mobile", std::string(100'000, '1')}}));
    const Reply form413 = chunked("/api/user/code", form, "application/x-www-form-urlencoded");
    EXPECT_EQ(form413.errCode(), kTooLarge) << form413.body;

    // It begins with the bytes of a JPEG file, so the service would take it for a picture. The
    // refusal is therefore about its size and not about its kind.
    const std::string jpeg = "\xFF\xD8\xFF" + std::string(100'000, 'j');
    // Written by hand so that the token comes before the picture: the service knows the user by
    // the time the large part arrives, and the limit still applies to him.
    const std::string multipart = "--b\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\n" +
                                  token +
                                  "\r\n--b\r\nContent-Disposition: form-data; name=\"avatar\"; "
                                  "filename=\"a.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n" +
                                  jpeg + "\r\n--b--\r\n";
    const Reply upload413 = chunked("/api/user/edit", multipart, "multipart/form-data; boundary=b");
    EXPECT_EQ(upload413.errCode(), kTooLarge) << upload413.body;
    EXPECT_EQ(client().Get("/upload/1")->status, 404) << "no upload kept";

    // A body within the limit still goes through the same way.
    const Reply small =
        chunked("/api/user/edit", encoded(signedParams({{"token", token}, {"nickname", "小块"}})),
                "application/x-www-form-urlencoded");
    EXPECT_EQ(small.errCode(), kSuccess) << small.body;
    EXPECT_EQ(small.data()["nickname"].asString(), "小块");
}

// Three rules in one story: a code dies after five wrong tries, it lasts ten minutes, and a number
// gets five codes an hour. The test asks for codes with that last rule in mind, as each
// askForCode() below is counted.
TEST_F(DemoServiceTest, ALoginCodeDiesAfterFiveWrongTriesAndCodesAreLimited) {
    const auto login = [&](const std::string& mobile, const std::string& code) {
        return post("/api/user/mobile_login", {{"mobile", mobile}, {"code", code}});
    };
    const std::string mobile = "13800000001";
    ASSERT_EQ(askForCode(mobile).errCode(), kSuccess);
    const std::string code = loggedCode(mobile);
    // Picks a wrong code that cannot be the right one by chance: 000000, unless that is the code
    // itself.
    const std::string wrong = code == "000000" ? "000001" : "000000";
    // One message for each of the five tries, counting down the tries that are left. The fifth
    // says the code is finished, and the correct code entered after it no longer helps.
    const char* messages[] = {"验证码错误，还可以再试4次", "验证码错误，还可以再试3次",
                              "验证码错误，还可以再试2次", "验证码错误，还可以再试1次",
                              "验证码错误次数过多，请重新获取"};
    for (const char* message : messages) {
        const Reply refused = login(mobile, wrong);
        EXPECT_EQ(refused.errCode(), kBadRequest);
        EXPECT_EQ(refused.errMsg(), message);
    }
    const Reply sixth = login(mobile, code);
    EXPECT_EQ(sixth.errCode(), kBadRequest) << "the right code after five wrong ones";
    EXPECT_EQ(sixth.errMsg(), "验证码已失效，请重新获取");

    // A new code works; one past its ten minutes does not.
    ASSERT_EQ(askForCode(mobile).errCode(), kSuccess);
    EXPECT_EQ(login(mobile, loggedCode(mobile)).errCode(), kSuccess);
    ASSERT_EQ(askForCode(mobile).errCode(), kSuccess);
    // One second past the ten minutes. The clock has not moved before this, so the three codes so
    // far and the two that follow all fall within one hour.
    now_ += 601;
    EXPECT_EQ(login(mobile, loggedCode(mobile)).errMsg(), "验证码错误或已过期");

    // Five codes an hour for a number, then a clear refusal until the hour has passed.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(askForCode(mobile).errCode(), kSuccess);
    const Reply tooMany = askForCode(mobile);
    EXPECT_EQ(tooMany.errCode(), kTooManyRequests);
    EXPECT_EQ(tooMany.errMsg(), "这个号码获取验证码太频繁，请一小时后再试");
    now_ += 3600;
    EXPECT_EQ(askForCode(mobile).errCode(), kSuccess);
}

// Here the limits belong to the address: each code is asked for a different number and each guess
// is made against a different number, so no limit of a single number is reached.
TEST_F(DemoServiceTest, OneAddressCannotAskForOrGuessCodesWithoutEnd) {
    int asked = 0;
    for (; asked < 30; ++asked) {
        // Different numbers of eleven digits, made by adding the counter to 1000. The loop ends at
        // the first refusal, so `asked` is the count of codes sent: twenty, well before its bound
        // of thirty.
        if (askForCode("1370000" + std::to_string(1000 + asked)).errCode() != kSuccess) break;
    }
    EXPECT_EQ(asked, 20) << "codes for twenty numbers an hour from one address";
    EXPECT_EQ(askForCode("13799999999").errMsg(), "获取验证码太频繁，请稍后再试");

    // A row for each number that got a code. After an hour they are all out of date, and asking
    // for one more clears them away, which leaves the single new row.
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM login_codes"), 20);
    now_ += 3600;
    ASSERT_EQ(askForCode("13800000002").errCode(), kSuccess);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM login_codes"), 1)
        << "a code past its ten minutes leaves the store";
    const std::string code = loggedCode("13800000002");
    // Twenty wrong guesses for numbers that never asked for a code. They are charged to the
    // address, so even the right code for another number is then refused from here.
    for (int i = 0; i < 20; ++i) {
        post("/api/user/mobile_login",
             {{"mobile", "1370000" + std::to_string(2000 + i)}, {"code", "123456"}});
    }
    const Reply locked =
        post("/api/user/mobile_login", {{"mobile", "13800000002"}, {"code", code}});
    EXPECT_EQ(locked.errCode(), kTooManyRequests);
    EXPECT_EQ(locked.errMsg(), "验证码错误次数过多，请稍后再试");
}

// The store holds every IM password: its folder and files are the service's user's alone,
// whatever the umask, and a store made before is made so at the next start.
TEST_F(DemoServiceTest, TheDataFolderAndTheStoresFilesAreTheServicesAlone) {
    namespace fs = std::filesystem;
    // Looks at the folder and at the three files SQLite uses in write-ahead mode. The last two
    // exist only while a connection is open, so this is called with the service running and after
    // it has answered a request.
    const auto expectPrivate = [&](const char* when) {
        EXPECT_EQ(fs::status(folder_).permissions(), fs::perms::owner_all) << when;
        for (const char* file : {"demo.sqlite", "demo.sqlite-wal", "demo.sqlite-shm"}) {
            ASSERT_TRUE(fs::exists(folder_ / file)) << file;
            EXPECT_EQ(fs::status(folder_ / file).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write)
                << file << ", " << when;
        }
    };
    ASSERT_EQ(get("/api/config/config_msg", {}).errCode(), kSuccess);
    expectPrivate("made by the service");

    // The service is stopped, the folder and its files are opened to everyone as a store from
    // elsewhere might be, and the next start has to close them again.
    service_.reset();
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    for (const auto& entry : fs::directory_iterator(folder_)) {
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read | fs::perms::others_read);
    }
    start();
    ASSERT_EQ(get("/api/config/config_msg", {}).errCode(), kSuccess);
    expectPrivate("readable by all before");
}

// A plain start keeps sessions and does not load a seed file again; a reset forgets the sessions
// and loads the seeds anew. The tests for the two stand together, so a start that quietly did the
// other's work would be noticed.
TEST_F(DemoServiceTest, RestartKeepsStateAndResetSeedsAfresh) {
    const std::string token = signIn("13700000000");  // a new user
    // The count of loaded seed files must be the same after a restart. A second loading would
    // double the seeded rows or run into their keys.
    const std::int64_t seeds = stored("SELECT COUNT(*) AS n FROM demo_seeds");
    start();
    EXPECT_GT(seeds, 0);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM demo_seeds"), seeds) << "a seed file loads once";
    const Reply kept = get("/api/user/search", {{"token", token}});
    EXPECT_EQ(kept.errCode(), kSuccess) << "the session survives a restart";

    start(/*reset=*/true);
    EXPECT_EQ(get("/api/user/search", {{"token", token}}).errCode(), kLoginExpired);
    const std::string seeded = signIn("13900000002");
    const Reply page = get("/api/user/search", {{"token", seeded}, {"title", "叶知秋"}});
    EXPECT_EQ(page.data()["list"].count(), 1u) << "the seeds are back";
}

TEST_F(DemoServiceTest, ATakenPortIsRefused) {
    DemoService::Options options;
    // A folder of its own, so the port is the only thing the two services share; without it the
    // refusal might come from the folder being in use.
    options.dataFolder = folder_ / "second";
    options.port = service_->port();
    EXPECT_THROW(DemoService second(std::move(options)), std::runtime_error);
    EXPECT_EQ(get("/api/config/config_msg", {}).errCode(), kSuccess);
}

// A data folder is one service's: a second one started on it, plain or with a reset, is
// refused before it touches anything, whatever files beside the store were deleted meanwhile.
// The second used to remove what no row names yet (the file of an upload whose row was about to
// commit) and a reset wiped the store under the first, whose uploads and sessions went; and
// once the file that held the lock was deleted, a second service started and reset the store.
TEST_F(DemoServiceTest, ASecondServiceOnTheDataFolderIsRefusedAndChangesNothing) {
    const std::string token = signIn("13800000002");
    // Uploads a file for the signed-in user and returns the address the service gave it. The
    // checks below fetch it again to see that a refused second service has deleted nothing.
    const auto attach = [&](const std::string& bytes) {
        const httplib::MultipartFormDataItems parts{
            {"token", token, "", ""}, {"file", bytes, "attachment", "application/octet-stream"}};
        const Reply kept = replyOf(client().Post("/im/files", parts));
        EXPECT_EQ(kept.errCode(), kSuccess) << kept.body;
        return kept.data()["url"].asString();
    };
    const std::vector<std::pair<std::string, std::string>> uploads{
        {attach("a small one"), "a small one"},
        {attach(std::string(300 * 1024, 'b')), std::string(300 * 1024, 'b')}};
    // The file of an upload in flight: written beside the store, its row not committed yet.
    const auto inFlight = StoredFiles::folderOf(folder_ / "demo.sqlite") / std::string(32, 'f');
    sys::writeFileAtomically(inFlight, "an upload in flight");
    // Every file beside the store deleted, as a person cleaning the folder may.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        // The database and its companion files stay, as do the folders. Whatever else is there
        // goes, a lock file included, and the folder must still count as taken.
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with("demo.sqlite"))
            std::filesystem::remove(entry.path());
    }
    // The folder by its own path and by others naming it.
    const std::filesystem::path link = folder_ / "link-to-itself";
    // A link inside the folder that points back to the folder itself, so the same place can be
    // reached by another name.
    std::filesystem::create_directory_symlink(folder_, link);
    // Four ways to write the same folder: as it is, through the link, with a dot at the end, and
    // through a subfolder and back. Comparing path texts would tell them apart, so the service
    // must compare what they point to.
    const std::filesystem::path paths[] = {folder_, link, folder_ / ".",
                                           StoredFiles::folderOf(folder_ / "demo.sqlite") / ".."};
    for (const auto& path : paths) {
        for (const bool reset : {false, true}) {
            SCOPED_TRACE(path.string() + (reset ? " --reset" : ""));
            DemoService::Options options;
            options.dataFolder = path;
            options.reset = reset;
            try {
                DemoService second(std::move(options));
                ADD_FAILURE() << "a second service started on the folder";
            } catch (const std::runtime_error& refused) {
                // The message repeats the path as it was given and names the process that holds
                // the folder. Both services run in this test program, so the number is the
                // program's own.
                EXPECT_EQ(std::string(refused.what()),
                          path.string() + " is in use by another demo service (process " +
                              std::to_string(::getpid()) +
                              "); end that one first, or give this one a data folder of its own "
                              "(--data DIR)");
            }
            // After each refused attempt, with and without reset, the first service must still
            // have its files, the file in flight and its sessions.
            for (const auto& [url, bytes] : uploads) {
                const auto served = client().Get(url.substr(url.find("/im/files/")));
                ASSERT_TRUE(served);
                EXPECT_TRUE(served->body == bytes) << url;
            }
            EXPECT_TRUE(std::filesystem::exists(inFlight));
            EXPECT_EQ(get("/api/user/search", {{"token", token}}).errCode(), kSuccess);
        }
    }
    start();
    EXPECT_EQ(get("/api/user/search", {{"token", token}}).errCode(), kSuccess)
        << "the folder is free again once the service has gone";
}

// Avatars have no files behind them: the service draws one from its name. The test reads the size
// from the picture, checks that the same name gives the same bytes, and goes through the names and
// suffixes that are refused.
TEST_F(DemoServiceTest, PicturesAreDrawnByTheService) {
    httplib::Client raw = client();
    const auto avatar = raw.Get("/pic/avatar/1001_man.png");
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->status, 200);
    EXPECT_EQ(avatar->get_header_value("Content-Type"), "image/png");
    const std::string& png = avatar->body;
    // A PNG starts with 8 bytes of signature, then the 4-byte length and the 4-byte name of its
    // first chunk, so the width begins at byte 16 and the height ends at byte 23. Anything shorter
    // could not be read below.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // IHDR: width and height, big-endian, at bytes 16 and 20.
    EXPECT_EQ(static_cast<unsigned char>(png[18]) * 256 + static_cast<unsigned char>(png[19]), 200);
    EXPECT_EQ(raw.Get("/pic/avatar/1001_man.png")->body, png) << "the same name, the same bytes";
    EXPECT_NE(raw.Get("/pic/avatar/1002_man.png")->body, png);
    // The image server's size suffixes name the same picture.
    for (const char* sized : {"/pic/avatar/1001_man.png-w150", "/pic/avatar/1001_man.png-w320h480",
                              "/pic/avatar/1001_man.png-h300"}) {
        EXPECT_EQ(raw.Get(sized)->body, png) << sized;
    }

    // These names are close to valid ones: a path climbing out, an unknown folder, another
    // extension, an empty name and suffixes with a part absent or in the wrong order. All are
    // plain 404s, so the name has to match its pattern from start to end.
    for (const char* path : {"/pic/avatar/../users.png", "/pic/unknown/x.png", "/pic/avatar/x.jpg",
                             "/pic/avatar/.png", "/pic/avatar/1001_man.png-",
                             "/pic/avatar/1001_man.png-x1", "/pic/avatar/1001_man.png-w150/x",
                             "/pic/avatar/1001_man.png-w150h", "/pic/avatar/1001_man.png-h3w1"}) {
        const auto missing = raw.Get(path);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << path;
    }
    // A size of thousands of digits is no size: answered, not drawn and not the service's end.
    const auto huge = raw.Get("/pic/avatar/1001_man.png-w" + std::string(8000, '9'));
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 404);
    EXPECT_EQ(raw.Get("/pic/avatar/1001_man.png-w99999h99999")->body, png)
        << "five digits are a size";
}

// Standard error pointed back at what it was, whatever the test did with it.
class KeptStandardError {
public:
    // dup() makes a second descriptor for wherever standard error leads now. The log file may then
    // replace the well-known one, and the destructor can put the original back from this copy.
    KeptStandardError() : saved_(::dup(STDERR_FILENO)) {}
    ~KeptStandardError() {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    KeptStandardError(const KeptStandardError&) = delete;
    KeptStandardError& operator=(const KeptStandardError&) = delete;

private:
    int saved_;
};

// The log file a request fills goes on in a new file past its size, keeping one file before
// it: requests cannot fill the disk with log lines.
TEST_F(DemoServiceTest, TheLogFileRotatesAndKeepsOneFileBefore) {
    // Declared first, so it lives until the end of the test body, after the service has been
    // stopped there. The messages of later tests go to the real standard error again.
    const KeptStandardError keep;
    const auto file = folder_ / "service.log";
    constexpr std::uintmax_t kMaxBytes = 4096;
    log_.reset();  // the lines go to standard error, which the log file now is
    // The log file gives itself 4 KB before it starts a new one, so two hundred requests fill it
    // several times over.
    start(false, 8 * 1024 * 1024, std::make_shared<LogFile>(file, kMaxBytes));
    std::size_t rotations = 0;
    std::uintmax_t lastSize = 0;
    for (int i = 0; i < 200; ++i) {
        // The tag carries the number of the request, which lets the test look for the last one in
        // the file afterwards.
        ASSERT_EQ(get("/c.html", {{"tag", "hit_" + std::to_string(i)}}).errCode(), kSuccess);
        const std::uintmax_t size = std::filesystem::file_size(file);
        // A file smaller than at the last look has been started anew. The comparison gives 0 or 1,
        // so the sum is the number of rotations seen; two rotations within a single request would
        // count as one.
        rotations += size < lastSize;
        lastSize = size;
        // Past the size by what one request writes at most.
        EXPECT_LT(size, kMaxBytes + 2 * kMaxLogLineBytes) << i;
    }
    EXPECT_GE(rotations, 2u);
    const auto older = std::filesystem::path(file.string() + ".1");
    ASSERT_TRUE(std::filesystem::exists(older));
    // The older file must have reached the size, as the log moves on only when it is full, and may
    // be over it by no more than what one request writes.
    EXPECT_GE(std::filesystem::file_size(older), kMaxBytes);
    EXPECT_LT(std::filesystem::file_size(older), kMaxBytes + 2 * kMaxLogLineBytes);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".2"));
    // The log can name users and codes, so the file may be read and written by its owner only, as
    // the store's files may.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto text = sys::readFile(file);
    ASSERT_TRUE(text);
    EXPECT_NE(std::string(text->begin(), text->end()).find("statistics hit hit_199"),
              std::string::npos);
    // The service goes before the log file object and before standard error is put back, so none
    // of its late lines lands in the wrong place.
    service_.reset();
}

// The statistics page takes a hit without a sign-in and writes two lines: the hit with its tag,
// and the request with its status and how its signature was judged.
TEST_F(DemoServiceTest, StatisticsHitsAreAcceptedAndLogged) {
    const Reply reply = get("/c.html", {{"tag", "rank_chat_click"}, {"uid", "2001"}});
    EXPECT_EQ(reply.errCode(), kSuccess);
    EXPECT_TRUE(log_->contains("statistics hit rank_chat_click"));
    EXPECT_TRUE(log_->contains("GET /c.html -> 200 (signature ok)"));
}

// The IM client uploads with its IM account and password, which only the user's own sign-in
// reply carries; a signed-in token does as well. Nobody else leaves files with the service.
TEST_F(DemoServiceTest, IMAttachmentsAreKeptForTheirUsersAndServedBack) {
    askForCode("13800000002");
    const Reply login = post("/api/user/mobile_login",
                             {{"mobile", "13800000002"}, {"code", loggedCode("13800000002")}});
    ASSERT_EQ(login.errCode(), kSuccess) << login.body;
    // The account name the IM client uses follows from the uid, so the test derives it with the
    // service's own function and needs only the password from the reply.
    const std::string account = IMAccounts::nameFor(login.data()["uid"].asString());
    const std::string password = login.data()["im_password"].asString();
    ASSERT_EQ(password.size(), 32u);
    // Eight bytes with a zero in front and a byte beyond ASCII at the end. The length is given
    // explicitly, because the text would otherwise end at the zero; the same holds for the
    // service, which must return all eight.
    const std::string bytes("\0\x01voice\xff", 8);
    // Sends the identifying fields first and the file last. The fields are the only thing that
    // differs between the cases, so the outcome depends on them alone.
    const auto upload = [&](const std::vector<std::pair<std::string, std::string>>& fields) {
        httplib::MultipartFormDataItems parts;
        for (const auto& [name, value] : fields) parts.push_back({name, value, "", ""});
        parts.push_back({"file", bytes, "attachment", "application/octet-stream"});
        return replyOf(client().Post("/im/files", parts));
    };

    struct Case {
        const char* who;
        std::vector<std::pair<std::string, std::string>> fields;
        bool kept;
    };
    // Four callers who must not leave a file, among them one with a real password but another
    // account's name, and two who may: the IM login and the session token.
    const Case cases[] = {
        {"nobody", {}, false},
        {"a wrong password", {{"account", account}, {"password", std::string(32, 'a')}}, false},
        {"another account's name",
         {{"account", IMAccounts::nameFor("1001")}, {"password", password}},
         false},
        {"a made-up token", {{"token", std::string(32, '0')}}, false},
        {"his IM login", {{"account", account}, {"password", password}}, true},
        {"his session", {{"token", login.data()["token"].asString()}}, true},
    };
    std::set<std::string> names;
    for (const Case& c : cases) {
        const Reply stored = upload(c.fields);
        if (!c.kept) {
            // A refusal says that the login has expired, the same as elsewhere, and the case ends
            // there, as there is no address to look at.
            EXPECT_EQ(stored.errCode(), kLoginExpired) << c.who << ": " << stored.body;
            continue;
        }
        ASSERT_EQ(stored.errCode(), kSuccess) << c.who << ": " << stored.body;
        const std::string url = stored.data()["url"].asString();
        const std::string prefix = service_->baseUrl() + "/im/files/";
        ASSERT_TRUE(url.starts_with(prefix)) << url;
        const std::string name = url.substr(prefix.size());
        EXPECT_EQ(name.size(), 32u) << "128 random bits: " << name;
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
        // Collected in a set: the two accepted uploads have the same bytes and must still get two
        // names, so a name says nothing about what is in the file.
        names.insert(name);
        const auto fetched = client().Get("/im/files/" + name);
        ASSERT_TRUE(fetched);
        EXPECT_EQ(fetched->status, 200);
        EXPECT_EQ(fetched->body, bytes);
    }
    EXPECT_EQ(names.size(), 2u);
    for (const auto& line : log_->lines()) {
        EXPECT_EQ(line.find(password), std::string::npos) << "passwords are never logged: " << line;
    }

    // The caller is known and there are parts, but none of them is called "file". That is a
    // malformed request and not a failed login.
    const Reply empty = replyOf(client().Post(
        "/im/files",
        httplib::MultipartFormDataItems{
            {"account", account, "", ""}, {"password", password, "", ""}, {"other", "x", "", ""}}));
    EXPECT_EQ(empty.errCode(), kBadRequest);
    for (const char* path :
         {"/im/files/0123456789abcdef0123456789abcdef", "/im/files/../demo.sqlite", "/im/files/"}) {
        const auto missing = client().Get(path);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << path;
    }
}

// A user leaves at most 200 attachments a day with the file host.
TEST_F(DemoServiceTest, IMAttachmentsHaveADailyCountPerUser) {
    const std::string token = signIn("13800000003");
    const auto upload = [&] {
        return replyOf(client().Post(
            "/im/files", httplib::MultipartFormDataItems{{"token", token, "", ""},
                                                         {"file", "x", "a", "text/plain"}}));
    };
    // The limit is reached exactly: two hundred are taken and the next is refused. The clock does
    // not move meanwhile, so they all fall on one day.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(upload().errCode(), kSuccess) << i;
    const Reply refused = upload();
    EXPECT_EQ(refused.errCode(), kBadRequest) << refused.body;
    EXPECT_FALSE(refused.errMsg().empty());
    const Reply other = replyOf(client().Post(
        "/im/files", httplib::MultipartFormDataItems{{"token", signIn("13800000001"), "", ""},
                                                     {"file", "x", "a", "text/plain"}}));
    EXPECT_EQ(other.errCode(), kSuccess) << "each user has a count of their own";
    // The same hour of the next day. The token is still good, since a session lasts thirty days.
    now_ += 24 * 3600;
    EXPECT_EQ(upload().errCode(), kSuccess) << "a new day";
}

// A user leaves a day's bytes of attachments with the file host (64 MB unless the service is
// told otherwise), to the byte and no further.
TEST_F(DemoServiceTest, IMAttachmentsHaveADailyByteLimitPerUser) {
    EXPECT_EQ(DemoService::Options().storage.imAttachmentBytesPerDay, 64 * 1024 * 1024);
    // A small limit makes the edge easy to hit: 600 bytes are taken, 401 more would make 1,001 and
    // are refused, 400 make exactly 1,000, and then not even one byte fits.
    storage_.imAttachmentBytesPerDay = 1000;
    start();
    const std::string token = signIn("13800000003");
    const auto upload = [&](const std::string& userToken, std::size_t size) {
        return replyOf(client().Post(
            "/im/files", httplib::MultipartFormDataItems{
                             {"token", userToken, "", ""},
                             {"file", std::string(size, 'x'), "a", "application/octet-stream"}}));
    };
    ASSERT_EQ(upload(token, 600).errCode(), kSuccess);
    const Reply refused = upload(token, 401);
    EXPECT_EQ(refused.errCode(), kBadRequest) << refused.body;
    EXPECT_FALSE(refused.errMsg().empty());
    EXPECT_EQ(upload(token, 400).errCode(), kSuccess) << "the day's last bytes";
    EXPECT_EQ(upload(token, 1).errCode(), kBadRequest) << "not one byte more";
    // The refused uploads must not be counted, nor leave anything behind: the sizes of this user's
    // files add up to the two that were taken.
    EXPECT_EQ(stored("SELECT SUM(f.size) AS n FROM im_attachments AS a"
                     " JOIN stored_files AS f ON f.id = a.file WHERE a.owner = 1003"),
              1000);
    EXPECT_EQ(upload(signIn("13800000001"), 1000).errCode(), kSuccess)
        << "each user has bytes of their own";
    now_ += 24 * 3600;
    EXPECT_EQ(upload(token, 1000).errCode(), kSuccess) << "a new day";
}

// Uploads leave the store room for its own writes: once they have filled the disk (here the
// process's file size limit, which fails a write as a full disk does) the next is refused,
// keeping nothing, and a sign-in and a payment still go through, the files kept still served.
// Uploads took the disk's last byte, and then every sign-in failed ("database or disk is
// full").
TEST_F(DemoServiceTest, UploadsLeaveTheStoreRoomForSignInsAndPayments) {
    // The service stops taking uploads while this much is still free. The half megabyte is what
    // the sign-in and the payment further down live on.
    storage_.reserveBytes = 512 * 1024;
    start();
    const std::string uploader = signIn("13800000003");
    // An attachment of one piece, so each upload uses about the same space and the edge is
    // approached in small steps.
    const std::string bytes(StoredFiles::kPieceBytes, 'u');
    const auto attach = [&] {
        return replyOf(client().Post(
            "/im/files", httplib::MultipartFormDataItems{
                             {"token", uploader, "", ""},
                             {"file", bytes, "attachment", "application/octet-stream"}}));
    };
    // How large the store is now, from its page count and page size, so the limit below can be set
    // a fixed distance above it however much the seeds take.
    const std::int64_t used =
        stored("SELECT page_count * page_size AS n FROM pragma_page_count(), pragma_page_size()");
    // Room for the write-ahead log's 4 MB before its checkpoint, as the disk would have.
    const testing::FileSizeLimit disk(
        static_cast<rlim_t>(std::max<std::int64_t>(used + 3 * 1024 * 1024, 8 * 1024 * 1024)));
    std::vector<std::string> kept;
    Reply refused;
    // Uploads until one is refused for want of space. The status stays 0 until then, which is what
    // keeps the loop running; the bound of a thousand ends it if the refusal never comes.
    for (int i = 0; i < 1000 && refused.status == 0; ++i) {
        const Reply reply = attach();
        if (reply.errCode() == kSuccess) {
            kept.push_back(reply.data()["url"].asString());
        } else if (reply.errCode() == kBadRequest) {
            // A bad request here is the daily limit and not the disk, so the clock moves a day and
            // the loop goes on. A thousand tries at two hundred a day take five days at most, so
            // the uploader's session does not run out.
            now_ += 24 * 3600;  // the day's count of attachments: the next day's
        } else {
            refused = reply;
        }
    }
    ASSERT_NE(refused.status, 0) << "the uploads filled the disk";
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(refused.errCode(), kBusy) << refused.body;
    EXPECT_EQ(refused.errMsg(), "服务器存储空间已满");
    EXPECT_TRUE(log_->contains("KB kept for the store's own writes"));
    // As many rows as accepted uploads. A refused one that had left its row behind would make the
    // count one too high.
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM im_attachments"),
              static_cast<std::int64_t>(kept.size()))
        << "the refused upload kept nothing";

    const std::string man = signIn("13800000001");
    ASSERT_FALSE(man.empty()) << "signed in on the full disk";
    // A payment from the balance writes to the store and must be durable, and it has to go through
    // with the disk in this state: that is what the reserve is for.
    const Reply paid = get("/callback/pay/pay_lists", {{"token", man},
                                                       {"uid", "2001"},
                                                       {"price", "5"},
                                                       {"type", "3"},
                                                       {"nonce", "on-a-full-disk"}});
    EXPECT_EQ(paid.errCode(), kSuccess) << paid.body;
    for (const std::string& url : {kept.front(), kept.back()}) {
        const auto served = client().Get(url.substr(url.find("/im/files/")));
        ASSERT_TRUE(served);
        // Compared with == inside EXPECT_TRUE, so that a failure does not print tens of thousands
        // of bytes; the address is shown in their place.
        EXPECT_TRUE(served->body == bytes) << url;
    }
}

// ---- The summon ("/api/tools/").

// One AMR-NB file of `frames` 12.2 kbit/s frames (header byte 0x3C, 32 bytes each).
std::string amrClip(int frames) {
    // Six bytes of file header, then 32 for each frame: one header byte and 31 of sound. Three
    // frames make 6 + 96 = 102 bytes. A frame lasts 20 milliseconds, so 150 of them are three
    // seconds.
    std::string clip = "#!AMR\n";
    for (int i = 0; i < frames; ++i) {
        clip += '\x3C';
        clip += std::string(31, static_cast<char>(i));
    }
    return clip;
}

// Adds what the summon tests share: sending a summon as a text label or a voice clip, reading how
// many the day still allows, and polling for the goddesses who have answered so far.
class SummonEndpointsTest : public DemoServiceTest {
protected:
    // The multipart upload as the client sends it: its fields unsigned, then the voice part.
    Reply summon(const Params& fields, std::optional<std::string> voice = std::nullopt) {
        // The voice is optional so that "no voice part" and "a voice part with nothing in it" can
        // be told apart: an empty text is still sent as a part. The fields go unsigned, as uploads
        // may.
        httplib::MultipartFormDataItems items;
        for (const auto& [name, value] : fields) items.push_back({name, value, "", ""});
        if (voice) items.push_back({"voice", *voice, "voice", "audio/AMR"});
        return replyOf(client().Post("/api/tools/call_info", items));
    }
    // Reads the number from the panel's reply, where it stands as text. It always names user 1001,
    // but the quota shown is the one of the caller whose token is passed.
    std::string callsLeft(const std::string& token) {
        return get("/api/tools/lack_sortlist", {{"uid", "1001"}, {"token", token}})
            .data()["call_nums"]
            .asString();
    }
    // One poll, as the waiting screen does it. The list grows with the clock and nothing has to
    // happen in between, so tests just move now_ and ask again.
    sys::Value answers(const std::string& token) {
        const Reply reply = get("/api/tools/call_ns", {{"token", token}});
        EXPECT_EQ(reply.errCode(), kSuccess) << reply.body;
        return reply.data();
    }
};

TEST_F(SummonEndpointsTest, GoddessesAnswerOneByOneUpToSixUntilOneIsChosen) {
    const std::string token = signIn("13800000001");
    ASSERT_EQ(summon({{"token", token}, {"word", "T恤"}}).errCode(), kSuccess);
    EXPECT_TRUE(log_->contains("summon 1 by user 1001: label"));

    std::vector<std::size_t> counts;
    std::set<std::string> uids;
    // The polls fit a first answer after 4 seconds and one more every 3: 4, 7, 10, 13, 16 and 19.
    // That is why second 3 still shows none, second 6 still one, second 10 three and second 19 all
    // six.
    for (const std::int64_t at : {0, 3, 4, 6, 7, 10, 19, 60}) {
        // Set from the start and not added to, so the numbers in the list are seconds since the
        // summon.
        now_ = kStart + at;
        const sys::Value list = answers(token);
        counts.push_back(list.count());
        for (const auto& goddess : *list.asArray()) {
            EXPECT_EQ(goddess["sex"].asString(), "0");
            EXPECT_FALSE(goddess["tcbid"].asString().empty());
            EXPECT_TRUE(goddess["avatar"].asString().starts_with(service_->baseUrl()));
            // Gathered over all the polls. If a goddess's place changed from poll to poll, the set
            // would end up with more than six.
            uids.insert(goddess["uid"].asString());
        }
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 0, 1, 1, 2, 3, 6, 6}));
    EXPECT_EQ(uids.size(), 6u) << "six different goddesses";

    // The tcbid names one answer to one summon. The man behind another token who sends it is told
    // that there is no such thing, and the summon stays open for the one it belongs to.
    const std::string tcbid = answers(token).at(2)["tcbid"].asString();
    const std::string other = signIn("13800000002");
    EXPECT_EQ(get("/api/tools/call_confirm", {{"tcbid", tcbid}, {"token", other}}).errCode(),
              kNotFound)
        << "only the man who summoned confirms";
    EXPECT_EQ(get("/api/tools/call_confirm", {{"tcbid", tcbid}, {"token", token}}).errCode(),
              kSuccess);
    EXPECT_EQ(answers(token).count(), 0u) << "a confirmed summon is closed";
}

// The last second of the countdown still shows the six answers and the one after it shows none.
// Closing takes no action of anybody's: the service compares the times when it is asked.
TEST_F(SummonEndpointsTest, AnUnansweredSummonClosesAfterTheCountdown) {
    const std::string token = signIn("13800000001");
    ASSERT_EQ(summon({{"token", token}, {"word", "衬衫"}}).errCode(), kSuccess);
    now_ = kStart + SummonPlan::kOpenSeconds;
    EXPECT_EQ(answers(token).count(), 6u);
    now_ += 1;
    EXPECT_EQ(answers(token).count(), 0u);
    EXPECT_EQ(get("/api/tools/call_ns", {}).errCode(), kLoginExpired);
}

// Summonses are answered by the service's own goddesses, and a man's private data opens to the
// goddess whose answer he chose: not to an account that made itself a goddess, not to one whose
// answer he saw and left, not to one who answered after he had chosen.
TEST_F(SummonEndpointsTest, HisDataOpensOnlyToTheGoddessWhoseAnswerHeChose) {
    // Goes one step further than selfMadeGoddess(): the styles end the onboarding, shown by
    // isFirst turning "0". These two accounts are complete, so they are not passed over merely for
    // being unfinished.
    const auto selfMadeGoddessWithStyles = [&](const std::string& mobile) {
        const std::string token = selfMadeGoddess(mobile).first;
        const Reply styles = post("/api/user/edit", {{"token", token}, {"kid", "12,10"}});
        EXPECT_EQ(styles.data()["isFirst"].asString(), "0") << styles.body;
        return token;
    };
    const std::vector<std::string> selfMade{selfMadeGoddessWithStyles("13700000011"),
                                            selfMadeGoddessWithStyles("13700000012")};
    const std::string man = signIn("13800000003");
    // The number of his private routes that open to this caller: either none or the full nine, as
    // the loop at the end expects.
    const auto openedCount = [&](const std::string& token) { return opened(token, "1003").size(); };

    // He chooses the first answer as it arrives; five more were to come.
    ASSERT_EQ(summon({{"token", man}, {"word", "T恤"}}).errCode(), kSuccess);
    now_ += SummonPlan::answerDelay(0);
    ASSERT_EQ(answers(man).count(), 1u);
    const std::string chosen = answers(man).at(0)["uid"].asString();
    // The uids run from 2001 to 2009 and the seeded goddesses' numbers end in the same digit, so
    // the fourth character of the uid completes the number: 2001 gives 1.
    EXPECT_EQ(openedCount(signIn("1390000000" + chosen.substr(3))), 0u) << "seen, not chosen yet";
    ASSERT_EQ(get("/api/tools/call_confirm",
                  {{"tcbid", answers(man).at(0)["tcbid"].asString()}, {"token", man}})
                  .errCode(),
              kSuccess);
    // Moves past the end of the first summon, so its other five answers come after his choice and
    // the next summon starts with nothing open.
    now_ += SummonPlan::kOpenSeconds;

    // The rest of his day's summonses: he sees every answer and chooses none.
    std::set<std::string> answered;
    // Starts at 1, as the first of the day's summons has been spent above.
    for (int call = 1; call < SummonPlan::kDailyCalls; ++call) {
        ASSERT_EQ(summon({{"token", man}, {"word", "衬衫"}}).errCode(), kSuccess);
        // The moment the last of the six answers arrives, so the list is complete. He sees all of
        // them, which is the point: being seen must not open anything.
        now_ += SummonPlan::answerDelay(SummonPlan::kAnswers - 1);
        const sys::Value list = answers(man);
        for (const auto& goddess : *list.asArray()) answered.insert(goddess["uid"].asString());
    }
    // Six answers to a summon but nine goddesses in all: each summon begins one further along the
    // row, so over the day each of them has answered at least once.
    EXPECT_EQ(answered, (std::set<std::string>{"2001", "2002", "2003", "2004", "2005", "2006",
                                               "2007", "2008", "2009"}))
        << "the service's goddesses answer, one place further each time";

    for (const std::string& token : selfMade) EXPECT_EQ(openedCount(token), 0u);
    // His seeded goddesses (2005, 2006) and the chat he reported (2001) read it anyway.
    const std::set<std::string> related{"2001", "2005", "2006"};
    for (int goddess = 2001; goddess <= 2009; ++goddess) {
        const std::string uid = std::to_string(goddess);
        // Three kinds of goddess may read his data: the one he chose and those he was already
        // connected with in the seeds. For the rest the count must be zero, though he saw their
        // answers.
        const bool open = uid == chosen || related.contains(uid);
        EXPECT_EQ(openedCount(signIn("1390000000" + std::to_string(goddess - 2000))),
                  open ? std::size(kMansPrivateRoutes) : 0u)
            << uid << (uid == chosen ? " (chosen)" : "");
    }
}

// The goddess he chose in a summons is a chat he has: the gate neither asks nor counts it.
TEST_F(SummonEndpointsTest, TheChatGateCountsNoChatWithTheGoddessHeChoseInASummons) {
    const std::string man = signIn("13800000003");
    ASSERT_EQ(summon({{"token", man}, {"word", "T恤"}}).errCode(), kSuccess);
    now_ += SummonPlan::answerDelay(0);
    const sys::Value answer = answers(man).at(0);
    const std::string chosen = answer["uid"].asString();
    ASSERT_EQ(
        get("/api/tools/call_confirm", {{"tcbid", answer["tcbid"].asString()}, {"token", man}})
            .errCode(),
        kSuccess);
    // Asks the gate what it would say before a chat with this goddess. An empty message means it
    // would not ask, and an empty number that the chat costs him nothing.
    const auto gate = [&](const std::string& goddess) {
        return get("/api/relation/check_follow", {{"token", man}, {"uid", goddess}, {"type", "1"}})
            .data();
    };
    EXPECT_EQ(gate(chosen)["msg"].asString(), "");
    EXPECT_EQ(gate(chosen)["call_nums"].asString(), "");
    ASSERT_EQ(get("/api/relation/follow", {{"token", man}, {"uid", chosen}}).errCode(), kSuccess);
    // Any goddess but the chosen one will do. The choice depends on who answered, so the test
    // takes 2009 unless she is the one.
    const std::string other = chosen == "2009" ? "2008" : "2009";
    EXPECT_EQ(gate(other)["call_nums"].asString(), "10") << "following her started no chat";
}

// Goes through requests that cannot be understood and checks after each that the day's five are
// untouched. The good one has to stand last, since it alone brings the number down to four.
TEST_F(SummonEndpointsTest, OnlyAReadableRequestSpendsTheQuota) {
    const std::string token = signIn("13800000001");
    struct Case {
        const char* what;
        Params fields;
        std::optional<std::string> voice;
        std::int64_t code;
    };
    const Case cases[] = {
        {"empty label", {{"token", token}, {"word", ""}}, std::nullopt, kBadRequest},
        {"nothing", {{"token", token}}, std::nullopt, kBadRequest},
        {"empty voice", {{"token", token}, {"timespan", "3"}}, "", kBadRequest},
        {"header only", {{"token", token}, {"timespan", "3"}}, "#!AMR\n", kBadRequest},
        {"cut frame", {{"token", token}, {"timespan", "3"}}, amrClip(3).substr(0, 80), kBadRequest},
        {"wav",
         {{"token", token}, {"timespan", "3"}},
         std::string("RIFF\0\0\0\0WAVEfmt ", 16),
         kBadRequest},
        {"no token", {{"word", "T恤"}}, std::nullopt, kLoginExpired},
        {"voice", {{"token", token}, {"timespan", "3"}}, amrClip(150), kSuccess},
    };
    for (const Case& c : cases) {
        const Reply reply = summon(c.fields, c.voice);
        EXPECT_EQ(reply.errCode(), c.code) << c.what << ": " << reply.body;
        EXPECT_EQ(callsLeft(token), c.code == kSuccess ? "4" : "5") << c.what;
    }
    EXPECT_TRUE(log_->contains("summon 1 by user 1001: voice of 3 s"));
    EXPECT_TRUE(log_->contains("POST /api/tools/call_info -> 200 (unsigned upload; user 1001)"));
}

// Uses up the day's summons, then checks that the panel and the refusal give the same message,
// that another man's quota is untouched, and that the number returns at midnight and not a full
// day after the last summon.
TEST_F(SummonEndpointsTest, TheDailyQuotaRunsOutAndRenewsAtMidnight) {
    const std::string token = signIn("13800000001");
    for (int i = 0; i < SummonPlan::kDailyCalls; ++i) {
        ASSERT_EQ(summon({{"token", token}, {"word", "T恤"}}).errCode(), kSuccess) << i;
    }
    const Reply panel = get("/api/tools/lack_sortlist", {{"uid", "1001"}, {"token", token}});
    EXPECT_EQ(panel.data()["call_nums"].asString(), "0");
    EXPECT_EQ(panel.data()["call_msg"].asString(), SummonPlan::kQuotaUsedMessage);
    const Reply refused = summon({{"token", token}, {"word", "T恤"}});
    EXPECT_EQ(refused.errCode(), kBadRequest);
    EXPECT_EQ(refused.errMsg(), SummonPlan::kQuotaUsedMessage);
    EXPECT_EQ(callsLeft(signIn("13800000002")), "5") << "each man has his own quota";

    // kStart is 06:13 in UTC+8: the quota renews at the next local midnight.
    now_ = kStart + (24 - 6) * 3600 - 13 * 60 - 21;
    EXPECT_EQ(callsLeft(token), "0");
    // An hour later it is 00:59:59 and the quota is back. Counted in UTC the day would not have
    // changed yet, so this also shows whose midnight is meant.
    now_ += 3600;
    EXPECT_EQ(callsLeft(token), "5");
}

// The panel gets everything in one reply: the tree of categories with pictures, the hot ones and
// the text about the remaining summons. The first branch is read down to its first leaf as a
// sample.
TEST_F(SummonEndpointsTest, ThePanelGetsTheCategoryTreeAndTheHotCategories) {
    const std::string token = signIn("13800000003");
    const Reply reply = get("/api/tools/lack_sortlist", {{"uid", "1003"}, {"token", token}});
    ASSERT_EQ(reply.errCode(), kSuccess) << reply.body;
    const sys::Value& list = reply.data()["list"];
    ASSERT_EQ(list.count(), 5u);
    EXPECT_EQ(list.at(0)["name"].asString(), "上衣");
    EXPECT_EQ(list.at(0)["tid"].asString(), "1");
    EXPECT_EQ(list.at(0)["sub_list"].count(), 5u);
    EXPECT_EQ(list.at(0)["sub_list"].at(0)["name"].asString(), "T恤");
    EXPECT_EQ(list.at(0)["sub_list"].at(0)["photo"].asString(),
              service_->baseUrl() + "/pic/goods/cat101_tee.png");
    EXPECT_EQ(reply.data()["hotlist"].count(), 12u);
    EXPECT_EQ(reply.data()["call_nums_msg"].asString(), "今天还可以召唤5次女神");
}

// Counts frames by walking from header byte to header byte. A clip is good only if the walk ends
// exactly at its last byte, so a cut, an unknown frame type or a file without frames gives no
// number at all.
TEST(SummonPlanTest, ReadsOnlyWholeAmrFrames) {
    struct Case {
        std::string bytes;
        std::optional<std::size_t> frames;
    };
    const Case cases[] = {
        {amrClip(1), 1},
        {amrClip(50), 50},
        {"#!AMR\n", std::nullopt},
        {amrClip(2).substr(0, 6 + 40), std::nullopt},
        {"#!AMR\n" + std::string(1, '\x4C'), std::nullopt},  // type 9 is reserved
        {"#!AMR\n" + std::string(1, '\x7C'), 1},             // type 15: no data
        {"#!AMR-WB\n" + std::string(32, '\x3C'), std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SummonPlan::amrFrameCount(c.bytes), c.frames) << c.bytes.size();
    }
}

// The first "online" of a day brings points and a promotion in the envelope's "common" part,
// beside the data. A second one is accepted but brings neither, "offline" is fine, and any other
// word is refused.
TEST_F(DemoServiceTest, TheFirstOnlineOfADayEarnsPointsAndAPromotion) {
    const std::string token = signIn("13800000001");
    const Reply first = get("/api/tools/call_appstate", {{"token", token}, {"type", "online"}});
    ASSERT_EQ(first.errCode(), kSuccess) << first.body;
    const sys::Value& common = first.json["common"];
    EXPECT_EQ(common["point"].asString(), "5");
    EXPECT_TRUE(common["url_info"]["share_url"].asString().ends_with("/show/promo/spring"));
    // Upright, at the shape of the pop-up's card, so its headline is not cropped away.
    EXPECT_TRUE(common["url_info"]["imageurl"].asString().ends_with("/pic/promo/spring_SALE.png"))
        << common["url_info"]["imageurl"].asString();

    const Reply again = get("/api/tools/call_appstate", {{"token", token}, {"type", "online"}});
    EXPECT_EQ(again.json["common"].count(), 0u) << "once a day";
    EXPECT_EQ(get("/api/tools/call_appstate", {{"token", token}, {"type", "offline"}}).errCode(),
              kSuccess);
    EXPECT_EQ(get("/api/tools/call_appstate", {{"token", token}, {"type", "away"}}).errCode(),
              kBadRequest);
    // A day later the points are offered again. The state in between does not matter, as the
    // service looks only at whether this day had one already.
    now_ += 24 * 3600;
    EXPECT_EQ(get("/api/tools/call_appstate", {{"token", token}, {"type", "online"}})
                  .json["common"]["point"]
                  .asString(),
              "5");
}

// Three small things an app tells about its device: what it runs on, where it is, and where to
// send notices. Each needs a sign-in, and the registration for notices is refused when its ids are
// absent.
TEST_F(DemoServiceTest, DevicePlaceAndPushRegistrationAreKept) {
    const std::string token = signIn("13800000001");
    EXPECT_EQ(
        post("/api/user/user_extend", {{"token", token},
                                       {"version", "1.0.0"},
                                       {"mtype", "1"},
                                       {"minfo", "设备类型：x86_64 系统版本：6.1 app版本：1.0.0"}})
            .errCode(),
        kSuccess);
    EXPECT_TRUE(log_->contains("runs 设备类型：x86_64"));

    const Reply edited = post("/api/user/edit", {{"token", token},
                                                 {"province", "上海市"},
                                                 {"city", "上海市"},
                                                 {"location", "121.4737,31.2304"}});
    ASSERT_EQ(edited.errCode(), kSuccess) << edited.body;
    EXPECT_EQ(edited.data()["city"].asString(), "上海市");
    EXPECT_FALSE(edited.data()["uid"].asString().empty());

    EXPECT_EQ(get("/api/user/push_ready",
                  {{"token", token}, {"client_id", "1a10"}, {"device_token", "ab12"}})
                  .errCode(),
              kSuccess);
    EXPECT_EQ(get("/api/user/push_ready", {{"token", token}}).errCode(), kBadRequest);
    EXPECT_EQ(post("/api/user/edit", {{"city", "北京市"}}).errCode(), kLoginExpired);
}

// The partner's record is what the chat screen opens with, and the report of a first reply is what
// later counts as a chat between the two. Sending the report twice is accepted both times but
// recorded only once.
TEST_F(DemoServiceTest, AChatGetsItsPartnerAndReportsTheFirstReplyOnce) {
    const std::string token = signIn("13800000001");
    const Reply partner = get("/api/user/get_userinfo", {{"token", token}, {"uid", "2001"}});
    ASSERT_EQ(partner.errCode(), kSuccess) << partner.body;
    EXPECT_EQ(partner.data()["nickname"].asString(), "苏小暖");
    EXPECT_EQ(partner.data()["sex"].asString(), "0");
    EXPECT_TRUE(partner.data()["enable_red_envelope"].asBool());
    EXPECT_EQ(get("/api/user/get_userinfo", {{"token", token}, {"uid", "9"}}).errCode(),
              kBadRequest);

    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(get("/api/user/user_reply", {{"token", token}, {"uid", "2001"}}).errCode(),
                  kSuccess);
    }
    std::size_t reports = 0;
    for (const auto& line : log_->lines())
        reports += line.find("chats with user 2001") != std::string::npos;
    EXPECT_EQ(reports, 1u) << "one pair, one report";
    EXPECT_EQ(get("/api/user/user_reply", {{"uid", "2001"}}).errCode(), kLoginExpired);
    EXPECT_EQ(get("/api/user/user_reply", {{"token", token}, {"uid", "1001"}}).errMsg(),
              "不能和自己聊天");
}

// Pages for the app's web view come from the same service as the JSON routes but as HTML. The link
// with its own scheme in the page is how it asks the app to share.
TEST_F(DemoServiceTest, WebPagesAreServedAsHtml) {
    const auto page = client().Get("/show/promo/spring");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_TRUE(page->get_header_value("Content-Type").starts_with("text/html"));
    EXPECT_NE(page->body.find("<title>春装搭配节</title>"), std::string::npos);
    EXPECT_NE(page->body.find("qyjs://share"), std::string::npos);
    const auto missing = client().Get("/show/none");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

// ---- The goddess's side of summons, goods advice, people and reports.

class GrabEndpointsTest : public DemoServiceTest {
protected:
    // A day after the seeded summons.
    void SetUp() override {
        // The base starts the service first and the clock jumps afterwards. That works because the
        // service reads the time when it is asked, and no session exists yet that the jump could
        // make too old.
        DemoServiceTest::SetUp();
        now_ = 1'747'130'000;
    }
    // The state of the grabbing screen: whether auto-grab is on, the counts, and the list of
    // summons still open.
    sys::Value info(const std::string& token) {
        const Reply reply = get("/api/tools/info", {{"token", token}});
        EXPECT_EQ(reply.errCode(), kSuccess) << reply.body;
        return reply.data();
    }
    // The call list's rows as "uid:state".
    std::vector<std::string> calls(const std::string& token) {
        // Puts each row into one short text, so a whole list can be compared in one line. From the
        // tests below, 1 is a summons she won, 2 one she takes part in that is still open, and 3
        // one that another goddess got.
        const Reply reply = get("/api/tools/call_list", {{"token", token}, {"nextpage", "0"}});
        EXPECT_EQ(reply.errCode(), kSuccess) << reply.body;
        std::vector<std::string> rows;
        for (const auto& row : *reply.data()["list"].asArray()) {
            rows.push_back(row["uid"].asString() + ":" + row["state"].asString());
        }
        return rows;
    }
    // Turns auto-grab on or off. Turning it on grabs the newest open summons at once, so several
    // tests use it simply as the way to win one.
    Reply switchTo(const std::string& token, const std::string& type) {
        return get("/api/tools/call_auto_new", {{"token", token}, {"type", type}});
    }
    std::vector<std::string> friends(const std::string& token, const std::string& uid) {
        const Reply reply =
            get("/api/user/my_friends", {{"uid", uid}, {"token", token}, {"nextpage", "0"}});
        EXPECT_EQ(reply.errCode(), kSuccess) << reply.body;
        std::vector<std::string> uids;
        for (const auto& row : *reply.data()["list"].asArray())
            uids.push_back(row["uid"].asString());
        return uids;
    }
};

// Checks the goddess's two views of the seeded summons: the open ones, limited to the newest five
// although seven are counted, and her own calls with their states. A voice request has an address
// and no word, a text request the other way round.
TEST_F(GrabEndpointsTest, AGoddessSeesTheCurrentSummonsAndHerCalls) {
    const std::string token = signIn("13900000001");
    const sys::Value state = info(token);
    EXPECT_EQ(state["type"].asString(), "off");
    EXPECT_EQ(state["count"].asString(), "7");
    EXPECT_EQ(state["usercount"].asString(), "1");
    const sys::Value& current = state["list"];
    ASSERT_EQ(current.count(), 5u) << "the latest five open summons";
    EXPECT_EQ(current.at(0)["uid"].asString(), "1003");
    EXPECT_EQ(current.at(0)["timespan"].asString(), "5");
    EXPECT_EQ(current.at(0)["word"].asString(), "");
    EXPECT_EQ(current.at(1)["word"].asString(), "运动鞋");
    EXPECT_EQ(current.at(1)["voice"].asString(), "");
    EXPECT_EQ(current.at(1)["num"].asString(), "2");
    EXPECT_EQ(current.at(1)["nickname"].asString(), "陈川");
    EXPECT_EQ(current.at(1)["format_time"].asString(), "05-12 17:00");
    EXPECT_TRUE(current.at(1)["avatar"].asString().starts_with(service_->baseUrl() + "/pic/"));

    EXPECT_EQ(calls(token), (std::vector<std::string>{"1003:2", "1002:2", "1002:3", "1001:1"}));

    // A voice request is served as the AMR clip it was seeded with.
    const std::string voice = current.at(0)["voice"].asString();
    ASSERT_TRUE(voice.starts_with(service_->baseUrl() + "/voice/summons/"));
    // The service's own base is cut off to get the path, as the client here is already bound to
    // its address and port.
    const auto clip = client().Get(voice.substr(service_->baseUrl().size()));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->status, 200);
    EXPECT_EQ(clip->get_header_value("Content-Type"), "audio/AMR");
    EXPECT_TRUE(SummonPlan::amrFrameCount(clip->body).has_value());
    // A summons that has no clip, one that does not exist and a name that is no number get the
    // same 404, so the address tells nothing about which summons exist.
    for (const char* path : {"/voice/summons/1.amr", "/voice/summons/99.amr", "/voice/summons/x"}) {
        const auto missing = client().Get(path);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404) << path;
    }
}

// Switching on wins the newest open summons, which then leaves the list and appears first among
// her calls as won. It makes no fan of the man, as he took no part in it.
TEST_F(GrabEndpointsTest, SwitchingAutoGrabOnWinsTheLatestOpenSummons) {
    const std::string token = signIn("13900000001");
    ASSERT_EQ(switchTo(token, "on").data()["status"].asString(), "1");
    EXPECT_TRUE(log_->contains("goddess 2001 grabbed summons 7 of user 1003"));
    const sys::Value state = info(token);
    EXPECT_EQ(state["type"].asString(), "on");
    EXPECT_EQ(state["usercount"].asString(), "2");
    EXPECT_EQ(state["list"].count(), 4u) << "the won summons is closed";
    EXPECT_EQ(calls(token).front(), "1003:1");
    EXPECT_EQ(friends(token, "2001"), (std::vector<std::string>{"1001"}))
        << "the man did nothing: he is not her fan";

    // Another goddess taking part in the next one loses it when this one grabs it.
    const std::string other = signIn("13900000006");
    // Off and on again grabs the next one, which belongs to the same man. The other goddess had
    // been taking part in it, so her row changes to 3.
    ASSERT_EQ(switchTo(token, "off").data()["status"].asString(), "1");
    EXPECT_EQ(info(token)["type"].asString(), "off");
    ASSERT_EQ(switchTo(token, "on").data()["status"].asString(), "1");
    EXPECT_EQ(calls(token).front(), "1003:1");
    EXPECT_EQ(calls(other), (std::vector<std::string>{"1003:3"}));
    EXPECT_EQ(switchTo(token, "maybe").errCode(), kBadRequest);
}

// Her fan counter, her profile's family row and her fan groups count the people her fan list
// shows, also after auto-grab won her a summons.
TEST_F(GrabEndpointsTest, EveryFanCountIsTheFanListBeforeAndAfterAGrab) {
    const std::string token = signIn("13900000001");
    // The same checks twice. The first pass looks at the seeded state and ends by switching
    // auto-grab on; the second looks at what that has changed, which must be nothing about her
    // fans.
    for (const char* moment : {"seeded", "after a grab"}) {
        // The length of the list, walked page by page, is the measure that the counter on her
        // card, her profile and the sum of her groups are compared with.
        const std::size_t fans =
            listedCount("/api/user/my_friends", {{"uid", "2001"}, {"token", token}});
        const Reply card = get("/api/user/nv_user_list", {{"token", token}});
        EXPECT_EQ(card.data()["follow_num"].asString(), std::to_string(fans)) << moment;
        const Reply profile = get("/api/user/nsshow", {{"uid", "2001"}, {"token", token}});
        EXPECT_EQ(profile.data()["buyer_num"].asString(), std::to_string(fans)) << moment;
        EXPECT_EQ(profile.data()["family"].count(), fans) << moment;
        const Reply groups = get("/api/msg/group_list", {{"token", token}, {"nextpage", "0"}});
        std::size_t grouped = 0;
        for (const auto& group : *groups.data()["list"].asArray()) {
            const std::size_t shown =
                listedCount("/api/msg/group_peoples",
                            {{"type", group["type_id"].asString()}, {"token", token}});
            EXPECT_EQ(group["num"].asString(), std::to_string(shown)) << moment;
            // Summed over the groups this must equal the fan list, so no fan is left out of the
            // groups and none stands in two of them.
            grouped += shown;
        }
        EXPECT_EQ(grouped, fans) << moment;
        ASSERT_EQ(switchTo(token, "on").data()["status"].asString(), "1");
    }
    EXPECT_EQ(friends(token, "2001"), (std::vector<std::string>{"1001"}));
}

// Auto-grab is a goddess's own doing: a new account that makes itself a goddess and wins the
// men's summonses opens none of their private data and becomes none of their goddesses. Once a
// man answers her in the chat, his data is hers.
TEST_F(GrabEndpointsTest, WhatAutoGrabWinsOpensNoMansPrivateData) {
    const auto [goddess, goddessId] = selfMadeGoddess("13700000008");
    // There are five open summons and each switching on wins one, so after five rounds she has won
    // them all. Switching off in between is needed to be able to switch on again.
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(switchTo(goddess, "on").data()["status"].asString(), "1");
        ASSERT_EQ(switchTo(goddess, "off").data()["status"].asString(), "1");
    }
    EXPECT_EQ(calls(goddess),
              (std::vector<std::string>{"1003:1", "1003:1", "1003:1", "1002:1", "1001:1"}));
    EXPECT_TRUE(friends(goddess, goddessId).empty()) << "no man became her fan";

    for (const char* man : {"1001", "1002", "1003"}) {
        // Having won a summons of each man opens nothing of his. Only the reply he sends below, a
        // step of his own, changes that, and only for him and not for the others.
        EXPECT_EQ(opened(goddess, man), std::vector<std::string>{}) << man;
    }
    ASSERT_EQ(get("/api/user/user_reply", {{"token", signIn("13800000003")}, {"uid", goddessId}})
                  .errCode(),
              kSuccess);
    EXPECT_EQ(opened(goddess, "1003").size(), std::size(kMansPrivateRoutes)) << "he answered her";
    EXPECT_EQ(opened(goddess, "1001"), std::vector<std::string>{});
}

// Winning a man's summons is how the service brings him one of its own goddesses: what she
// wins opens his data to her, so that her tools can help him. Only the man she won and only
// the service's goddesses: an account that made itself a goddess wins as well and stays shut
// out, and no goddess opens the men whose summonses she did not win.
TEST_F(GrabEndpointsTest, AWonSummonsOpensTheMansDataToTheServicesGoddessOnly) {
    const std::string seeded = signIn("13900000007");  // 2007: nothing with 陈川 (1003) before
    // The state before is checked too, so that what is open afterwards can only come from the win.
    ASSERT_EQ(opened(seeded, "1003"), std::vector<std::string>{});
    ASSERT_EQ(switchTo(seeded, "on").data()["status"].asString(), "1");
    // The newest open summons is his. The next goddess then wins the one below it, also his, so
    // the two have won the same man's summons and differ only in what kind of account they are.
    ASSERT_EQ(calls(seeded), std::vector<std::string>{"1003:1"});
    const std::string selfMade = selfMadeGoddess("13700000008").first;
    ASSERT_EQ(switchTo(selfMade, "on").data()["status"].asString(), "1");
    ASSERT_EQ(calls(selfMade), std::vector<std::string>{"1003:1"});

    const std::vector<std::string> everything(std::begin(kMansPrivateRoutes),
                                              std::end(kMansPrivateRoutes));
    struct Case {
        const char* who;
        // Refers to the tokens above, which outlive the table.
        const std::string& token;
        const char* man;
        std::vector<std::string> open;
    };
    const Case cases[] = {
        {"the service's goddess, the man she won", seeded, "1003", everything},
        {"the service's goddess, a man she did not win", seeded, "1002", {}},
        {"a self-made goddess, the man she won", selfMade, "1003", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(opened(c.token, c.man), c.open) << c.who;

    // Her chat's demand strip and tools read what he wants, his size and what he filled in.
    const Reply strip = get("/api/tools/lack_info", {{"uid", "1003"}, {"token", seeded}});
    EXPECT_EQ(strip.data()["name"].asString(), "运动鞋");
    EXPECT_EQ(strip.data()["height"].asString(), "172");
    EXPECT_EQ(strip.data()["weight"].asString(), "68");
    const Reply tools = get("/api/tools/get_boyinfo", {{"uid", "1003"}, {"token", seeded}});
    ASSERT_EQ(tools.data().count(), 4u) << tools.body;
    EXPECT_EQ(tools.data().at(0)["finish"].asString(), "1") << "his size is filled in";
}

// A refusal to grab is a normal reply with status "0" and a message, not an error, because the app
// shows the text beside the switch. Switching off is taken from anyone, so a man's app cannot get
// stuck with it on.
TEST_F(GrabEndpointsTest, OnlyAGoddessWithAProfileMayGrab) {
    const std::string man = signIn("13800000001");
    EXPECT_EQ(switchTo(man, "on").data()["msg"].asString(), GrabPlan::kNotGoddessMessage);
    const std::string newcomer = signIn("13900000099");
    const Reply refused = switchTo(newcomer, "on");
    EXPECT_EQ(refused.data()["status"].asString(), "0");
    EXPECT_EQ(refused.data()["msg"].asString(), GrabPlan::kNotGoddessMessage)
        << "no gender chosen yet";
    EXPECT_EQ(switchTo(man, "off").data()["status"].asString(), "1") << "off is always allowed";
    EXPECT_FALSE(log_->contains("grabbed"));
}

// The strip above a chat takes the clothing from his newest wish and the measurements from his
// record. An unknown uid is refused and does not come back as an empty strip.
TEST_F(GrabEndpointsTest, TheDemandStripReadsTheMansWantsAndSize) {
    const std::string token = signIn("13900000001");
    const Reply own = get("/api/tools/lack_info", {{"uid", "1001"}, {"token", token}});
    ASSERT_EQ(own.errCode(), kSuccess) << own.body;
    EXPECT_EQ(own.data()["name"].asString(), "牛仔裤");
    EXPECT_EQ(own.data()["height"].asString(), "180");
    EXPECT_EQ(own.data()["weight"].asString(), "72");
    EXPECT_EQ(get("/api/tools/lack_info", {{"uid", "9999"}, {"token", token}}).errCode(),
              kNotFound);
}

// A man may ask a goddess for advice on goods once his size is known. Without it the request
// succeeds but says status "0" with a message, and the app can then ask for the size; asking
// another man is refused.
TEST_F(GrabEndpointsTest, AdviceNeedsAGoddessAndTheMansSize) {
    const std::string man = signIn("13800000001");
    const Reply granted =
        get("/api/tools/call_advice", {{"token", man}, {"uid", "2002"}, {"gids", "11,12"}});
    ASSERT_EQ(granted.errCode(), kSuccess) << granted.body;
    EXPECT_EQ(granted.data()["user_status"].asString(), "1");
    EXPECT_EQ(granted.data()["nickname"].asString(), "叶知秋");
    EXPECT_TRUE(log_->contains("advice asked of goddess 2002 by user 1001 on goods 11,12"));
    EXPECT_EQ(
        get("/api/tools/call_advice", {{"token", man}, {"uid", "1002"}, {"gids", "1"}}).errCode(),
        kNotFound);

    const std::string newcomer = signIn("13800000077");
    const Reply refused =
        get("/api/tools/call_advice", {{"token", newcomer}, {"uid", "2002"}, {"gids", ""}});
    EXPECT_EQ(refused.data()["user_status"].asString(), "0");
    EXPECT_EQ(refused.data()["msg"].asString(), GrabPlan::kAdviceNeedsSizeMessage);
}

TEST_F(GrabEndpointsTest, PeopleListsAndReports) {
    const std::string man = signIn("13800000002");
    // The one route shows a man his goddesses and a goddess her fans, so the same pair is found
    // from both sides.
    EXPECT_EQ(friends(man, "1002"), (std::vector<std::string>{"2003", "2004"}));
    EXPECT_EQ(friends(man, "2003"), (std::vector<std::string>{"1002"}));
    EXPECT_EQ(get("/api/user/my_friends", {{"uid", "9999"}, {"token", man}}).errCode(), kNotFound);

    struct Case {
        std::string uid;
        std::string info;
        std::int64_t code;
    };
    std::string twoHundred;
    // A hundred emoji count as two hundred characters, as each takes two UTF-16 units, the way the
    // client counts. This text is therefore just long enough, and a single letter more is refused.
    for (int i = 0; i < 100; ++i) twoHundred += "😡";
    for (const Case& c : {Case{"2003", "她骗人", kSuccess}, Case{"2003", twoHundred, kSuccess},
                          Case{"2003", twoHundred + "a", kBadRequest},
                          Case{"2003", "", kBadRequest}, Case{"9999", "她骗人", kNotFound}}) {
        EXPECT_EQ(
            post("/api/user/report", {{"uid", c.uid}, {"token", man}, {"info", c.info}}).errCode(),
            c.code)
            << c.uid << " " << c.info.size();
    }
    EXPECT_TRUE(log_->contains("report on user 2003 by user 1002"));
}

// The store keeps a limited number of prepared statements and lets the least recently used go. The
// test prepares twice as many as it keeps and checks that both a dropped and a kept one still give
// right results.
TEST(StoreTest, KeepsItsMostRecentlyUsedStatementsOnly) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("store-test-" + std::to_string(::getpid()) + ".sqlite");
    // A file left by an earlier run of the same process id would otherwise be opened and used.
    std::filesystem::remove(file);
    {
        Store store(file);
        const auto number = [&](int n) {
            // Each text is a statement of its own.
            return store.queryOne("SELECT ? + " + std::to_string(n) + " AS n", {1})
                ->get("n")
                .asInt();
        };
        // Every text differs in its number, so each is a statement of its own. With 1 bound to the
        // parameter the answer is n + 1, which would show a mix-up of statements at once.
        for (int n = 0; n < 2 * static_cast<int>(Store::kKeptStatements); ++n) {
            ASSERT_EQ(number(n), n + 1);
        }
        EXPECT_EQ(store.keptStatements(), Store::kKeptStatements);
        // Number 0 was the first used and has long been dropped, so it is prepared anew; the last
        // one is still kept and runs from the cache.
        EXPECT_EQ(number(0), 1) << "a statement let go is prepared again";
        EXPECT_EQ(number(2 * static_cast<int>(Store::kKeptStatements) - 1),
                  2 * static_cast<int>(Store::kKeptStatements));
    }
    std::filesystem::remove(file);
}

// A seed row may name a file for a column and gets its bytes. The name is taken relative to the
// seed file and has to stay in its folder: climbing out, an absolute path and a file that is not
// there all fail the load.
TEST(SeedLoaderTest, AFileReferenceStoresTheFilesBytesAndStaysInTheSeedFolder) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("seed-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "voices");
    ASSERT_TRUE(sys::writeFileAtomically(folder / "voices" / "a.amr", std::string_view("#!AMR\n")));
    {
        Store store(folder / "store.sqlite");
        store.execute("CREATE TABLE clips (id INTEGER PRIMARY KEY, voice BLOB)");
        for (const auto& [json, loads] :
             {std::pair<std::string, bool>{R"([{"voice": {"file": "voices/a.amr"}}])", true},
              {R"([{"voice": {"file": "../a.amr"}}])", false},
              {R"([{"voice": {"file": "/etc/passwd"}}])", false},
              {R"([{"voice": {"file": "voices/none.amr"}}])", false}}) {
            ASSERT_TRUE(sys::writeFileAtomically(folder / "seed.json", std::string_view(json)));
            if (loads) {
                // load() returns the number of rows it added. The one good case stands first, so
                // the row read at the end is its row.
                EXPECT_EQ(SeedLoader::load(store, "clips", folder / "seed.json"), 1);
            } else {
                // A failed load must throw and not leave the column empty, since a seeded voice
                // that is silently absent would be noticed only much later, in the app.
                EXPECT_THROW(SeedLoader::load(store, "clips", folder / "seed.json"), StoreError)
                    << json;
            }
        }
        const auto row = store.queryOne("SELECT voice FROM clips");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->get("voice").asData(), sys::Data({'#', '!', 'A', 'M', 'R', '\n'}));
    }
    std::filesystem::remove_all(folder);
}

// A man may open ten new chats a day. The gate says how many are left and asks before one is used;
// a goddess he already follows costs nothing, and with type "3" no number is given.
TEST_F(DemoServiceTest, TheChatGateCountsAMansNewChatsOfTheDay) {
    const std::string token = signIn("13800000001");
    const Reply first =
        get("/api/relation/check_follow", {{"token", token}, {"uid", "2001"}, {"type", "1"}});
    ASSERT_EQ(first.errCode(), kSuccess) << first.body;
    EXPECT_EQ(first.data()["user_status"].asString(), "1");
    EXPECT_EQ(first.data()["call_nums"].asString(), "10");
    EXPECT_FALSE(first.data()["msg"].asString().empty());
    ASSERT_EQ(get("/api/relation/follow", {{"token", token}, {"uid", "2001"}}).errCode(), kSuccess);
    // Following her already: no question; another goddess costs one of the 9 left.
    const Reply again =
        get("/api/relation/check_follow", {{"token", token}, {"uid", "2001"}, {"type", "1"}});
    EXPECT_EQ(again.data()["msg"].asString(), "");
    // Following the first goddess has used one, so nine are left for a new one. Asking the gate
    // does not count by itself: it was asked twice before this.
    const Reply other =
        get("/api/relation/check_follow", {{"token", token}, {"uid", "2002"}, {"type", "2"}});
    EXPECT_EQ(other.data()["call_nums"].asString(), "9");
    const Reply offer =
        get("/api/relation/check_follow", {{"token", token}, {"uid", "2002"}, {"type", "3"}});
    EXPECT_EQ(offer.data()["call_nums"].asString(), "");
    EXPECT_EQ(get("/api/relation/check_follow", {{"token", token}, {"uid", "999999"}}).errCode(),
              kBadRequest);
}

// Adds, renames and deletes one reply, each time looking at the list that comes back with the
// answer. Another user who names the same id is refused, so an id alone gives no right to a reply.
TEST_F(DemoServiceTest, FastRepliesChangeOnlyTheirOwnersList) {
    const std::string goddess = signIn("13900000001");
    const Reply seeded = get("/api/user/custom_list", {{"token", goddess}});
    ASSERT_EQ(seeded.errCode(), kSuccess) << seeded.body;
    const auto count = seeded.data()["list"].count();
    EXPECT_GT(count, 0u);
    const Reply added = get("/api/user/custom_add", {{"token", goddess}, {"name", "马上来"}});
    ASSERT_EQ(added.data()["list"].count(), count + 1);
    // A new reply goes to the end, so its place is the old count. Its id is needed for the change
    // and the deletion that follow.
    const std::string id =
        added.data()["list"].at(static_cast<std::int64_t>(count))["id"].asString();
    const Reply edited =
        get("/api/user/custom_edit", {{"token", goddess}, {"id", id}, {"name", "马上就来"}});
    EXPECT_EQ(edited.data()["list"].at(static_cast<std::int64_t>(count))["name"].asString(),
              "马上就来");

    const std::string man = signIn("13800000001");
    EXPECT_EQ(get("/api/user/custom_del", {{"token", man}, {"id", id}}).errCode(), kBadRequest);
    EXPECT_EQ(get("/api/user/custom_del", {{"token", goddess}, {"id", id}}).data()["list"].count(),
              count);
    EXPECT_EQ(get("/api/user/custom_add", {{"token", goddess}}).errCode(), kBadRequest);
}

// A user keeps at most 50 fast replies; deleting one makes room again.
TEST_F(DemoServiceTest, FastRepliesHaveACount) {
    const std::string goddess = signIn("13900000001");
    std::size_t count = get("/api/user/custom_list", {{"token", goddess}}).data()["list"].count();
    // Fills the list up from however many were seeded, taking the count from each reply, so the
    // test holds when the seeds change.
    while (count < 50) {
        const Reply added = get("/api/user/custom_add", {{"token", goddess}, {"name", "好"}});
        ASSERT_EQ(added.errCode(), kSuccess) << added.body;
        count = added.data()["list"].count();
    }
    const Reply refused = get("/api/user/custom_add", {{"token", goddess}, {"name", "再来一条"}});
    EXPECT_EQ(refused.errCode(), kBadRequest) << refused.body;
    EXPECT_EQ(refused.errMsg(), "快捷回复最多50条");
    EXPECT_EQ(get("/api/user/custom_list", {{"token", goddess}}).data()["list"].count(), 50u);
    // Deletes the first, a seeded one. The limit is about how many there are at the moment and not
    // about how many have been added.
    const std::string first =
        get("/api/user/custom_list", {{"token", goddess}}).data()["list"].at(0)["id"].asString();
    ASSERT_EQ(get("/api/user/custom_del", {{"token", goddess}, {"id", first}}).errCode(), kSuccess);
    EXPECT_EQ(get("/api/user/custom_add", {{"token", goddess}, {"name", "再来一条"}}).errCode(),
              kSuccess);
}

// The statistics page takes hits signed out too: a tag of a name's length, a few parameters,
// and the store keeps the newest 10,000 hits.
TEST_F(DemoServiceTest, StatisticsHitsAreBoundedInSizeAndNumber) {
    struct Case {
        const char* what;
        Params params;
        std::int64_t code;
    };
    const Case cases[] = {
        {"a hit", {{"tag", "home_share_nine_success"}, {"uid", "2001"}}, kSuccess},
        {"a tag of 40", {{"tag", std::string(40, 't')}}, kSuccess},
        {"a tag of 41", {{"tag", std::string(41, 't')}}, kBadRequest},
        {"a page of parameters", {{"tag", "x"}, {"uid", std::string(3000, '1')}}, kBadRequest},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get("/c.html", c.params).errCode(), c.code) << c.what;
    }
    // Only the two accepted hits are stored; the refused ones left no row.
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM statistics_hits"), 2);

    {
        // Puts 10,000 old rows straight into the table, which would take too long by requests.
        // With the two from before there are 10,002, and the next hit makes one more.
        Store store(folder_ / "demo.sqlite");
        store.run(
            "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 10000)"
            " INSERT INTO statistics_hits (tag, params, at) SELECT 'old', '{}', 0 FROM k");
    }
    ASSERT_EQ(get("/c.html", {{"tag", "newest"}}).errCode(), kSuccess);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM statistics_hits"), 10'000);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM statistics_hits WHERE tag = 'newest'"), 1);
    // Of the 10,003 rows the three oldest have to go: the two first hits and one of the inserted
    // ones. What remains is the newest and 9,999 marked "old", so exactly one row has another tag.
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM statistics_hits WHERE tag != 'old'"), 1)
        << "the oldest went first";
}

// A visit, purchase or buyer report is a couple of kilobytes at most, and a user sends 300 a
// day.
TEST_F(DemoServiceTest, GoodsReportsAreBoundedInSizeAndNumber) {
    const std::string man = signIn("13800000002");
    Params wide{{"token", man}};
    // Each value is only 200 characters long, but fifty of them make 10,000. The limit that
    // refuses this is the one on the whole report.
    for (int i = 0; i < 50; ++i) wide.emplace_back("k" + std::to_string(i), std::string(200, 'v'));
    const Reply tooWide = post("/api/goods/tbcount", wide);
    EXPECT_EQ(tooWide.errCode(), kBadRequest) << tooWide.body;
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports"), 0);

    for (int i = 0; i < 300; ++i) {
        // Visits and purchases take turns on two routes and share one count: 150 of each use up
        // the day's three hundred. The third kind of report is then refused as well.
        const char* path = i % 2 ? "/api/goods/tbcount" : "/api/counts/taobao";
        const Reply kept = i % 2 ? post(path, {{"token", man}, {"gid", "30003"}})
                                 : get(path, {{"token", man}, {"gid", "30003"}});
        ASSERT_EQ(kept.errCode(), kSuccess) << i << ": " << kept.body;
    }
    EXPECT_EQ(post("/api/goods/tbcount", {{"token", man}, {"gid", "30003"}}).errCode(),
              kBadRequest);
    EXPECT_EQ(get("/api/pub/user_tb", {{"token", man}}).errCode(), kBadRequest);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports"), 300);
    EXPECT_EQ(get("/api/pub/user_tb", {{"token", signIn("13800000003")}}).errCode(), kSuccess)
        << "each user counts alone";
    now_ += 24 * 3600;
    EXPECT_EQ(get("/api/pub/user_tb", {{"token", man}}).errCode(), kSuccess) << "a new day";

    // The newest 100,000 are kept, whoever reported them.
    {
        // Inserts 100,000 reports of another user behind the service's back, so that the next real
        // one has to push the oldest out.
        Store store(folder_ / "demo.sqlite");
        store.run(
            "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 100000)"
            " INSERT INTO goods_reports (kind, uid, params) SELECT 'visit', 1003, '{}' FROM k");
    }
    ASSERT_EQ(get("/api/pub/user_tb", {{"token", man}, {"buyer_id", "newest"}}).errCode(),
              kSuccess);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports"), 100'000);
    // Before the last report there are 302 real ones and the 100,000 inserted. It makes one more,
    // and the newest 100,000 are then itself and 99,999 of the inserted rows; the earlier report
    // of user 1003 has gone with the rest.
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports WHERE uid = 1003"), 99'999)
        << "the oldest went";
}

// What a signed-in user writes again and again has a daily count (UTC+8 days): scenes and
// nine-cell posts a goddess publishes, reports on users, red packets ordered and left unpaid.
// Each user counts alone, and the next day counts again.
TEST_F(DemoServiceTest, RepeatedWritesHaveADailyCount) {
    const std::string goddess = signIn("13900000002");
    const std::string man = signIn("13800000002");
    // Counts up over all the payment requests of this test, so that each is an order of its own. A
    // repeated nonce would just get the first answer again and not count as a new order.
    int nonce = 0;
    struct Case {
        const char* what;
        int count;
        // How to write one more of the kind, as the user of the given token. The same function
        // serves for filling up the day, for the refused one, for another user and for the next
        // day.
        std::function<Reply(const std::string& token)> write;
        std::string token;
        std::string otherToken;
    };
    const Case cases[] = {
        {"scenes", 30,
         [&](const std::string& token) {
             return post("/api/product/add_goods",
                         {{"token", token}, {"gid", "30001"}, {"info", "很适合通勤"}});
         },
         goddess, signIn("13900000004")},
        {"nine-cell posts without red packets", 30,
         [&](const std::string& token) {
             return post("/api/goods/feed_add",
                         {{"token", token},
                          {"gid", "30001,30002,30003,30004,30005,30006,30007,30009,30010"},
                          {"title", "这九件都很适合春天穿"},
                          {"num", "0"},
                          {"point", "0"}});
         },
         goddess, signIn("13900000001")},
        {"reports", 20,
         [&](const std::string& token) {
             return post("/api/user/report", {{"token", token}, {"uid", "2001"}, {"info", "骚扰"}});
         },
         man, signIn("13800000003")},
        {"unpaid orders", 50,
         [&](const std::string& token) {
             return get("/callback/pay/pay_lists", {{"token", token},
                                                    {"uid", "2001"},
                                                    {"price", "1"},
                                                    {"type", "2"},
                                                    {"nonce", "n" + std::to_string(++nonce)}});
         },
         man, signIn("13800000001")},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.count; ++i) {
            const Reply kept = c.write(c.token);
            ASSERT_EQ(kept.errCode(), kSuccess) << c.what << " " << i << ": " << kept.body;
        }
        const Reply refused = c.write(c.token);
        EXPECT_EQ(refused.errCode(), kBadRequest) << c.what << ": " << refused.body;
        EXPECT_FALSE(refused.errMsg().empty()) << c.what;
        // The other user's try comes while the first is still refused, so a count shared by
        // everybody would be seen here.
        EXPECT_EQ(c.write(c.otherToken).errCode(), kSuccess) << c.what << ": another user's";
    }
    now_ += 24 * 3600;
    for (const Case& c : cases) {
        EXPECT_EQ(c.write(c.token).errCode(), kSuccess) << c.what << ": the next day";
    }
    EXPECT_EQ(get("/callback/pay/pay_lists", {{"token", man},
                                              {"uid", "2001"},
                                              {"price", "1"},
                                              {"type", "3"},
                                              {"nonce", "from-balance"}})
                  .errCode(),
              kSuccess)
        << "his balance pays at once: nothing is left unpaid";
}

// A user's app reports coming online and going offline many times; the store keeps the
// newest hundred reports of each.
TEST_F(DemoServiceTest, AppStatesKeepTheNewestHundredPerUser) {
    const std::string token = signIn("13800000002");
    // Even turns are "online" and odd ones "offline", so the last of the 120, number 119, is an
    // "offline". The check at the end looks for exactly that one.
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(get("/api/tools/call_appstate",
                      {{"token", token}, {"type", i % 2 ? "offline" : "online"}})
                      .errCode(),
                  kSuccess);
    }
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM app_states WHERE uid = 1002"), 100);
    // Asks whether the row with the highest id is this user's "offline", and so whether the twenty
    // that went were the oldest and not the newest.
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM app_states WHERE uid = 1002 AND state = 'offline'"
                     " AND id = (SELECT MAX(id) FROM app_states)"),
              1)
        << "the last report is kept";
}

// Her fans are divided into groups by type, and each group's number must match the people listed
// with it. The first group with anybody in it is then opened to see that its own list is not empty
// either.
TEST_F(DemoServiceTest, FanGroupsShareTheGoddessesFans) {
    const std::string goddess = signIn("13900000001");
    const Reply groups = get("/api/msg/group_list", {{"token", goddess}, {"nextpage", "0"}});
    ASSERT_EQ(groups.errCode(), kSuccess) << groups.body;
    std::int64_t fans = 0;
    std::string firstType;
    for (std::size_t i = 0; i < groups.data()["list"].count(); ++i) {
        const sys::Value& group = groups.data()["list"].at(static_cast<std::int64_t>(i));
        EXPECT_EQ(group["list"].count(),
                  static_cast<std::size_t>(std::stoll(group["num"].asString())));
        fans += std::stoll(group["num"].asString());
        // Most groups may be empty, as she has a single fan, so the test takes the type of the
        // first one that is not.
        if (firstType.empty() && group["list"].count() > 0) firstType = group["type_id"].asString();
    }
    EXPECT_EQ(fans, 1) << "her one fan, 1001";
    const Reply people =
        get("/api/msg/group_peoples", {{"token", goddess}, {"type", firstType}, {"nextpage", "0"}});
    ASSERT_EQ(people.errCode(), kSuccess) << people.body;
    EXPECT_GT(people.data()["list"].count(), 0u);
    EXPECT_EQ(people.data()["list"].at(0)["sex"].asString(), "1");
    const auto rules = client().Get("/show/msg/rules?token=" + goddess);
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->status, 200);
}

// ---- Onboarding and the profile: lists, edits, uploads.

class ProfileEndpointsTest : public DemoServiceTest {
protected:
    // A multipart edit as the basic profile step sends it: fields signed by the screen.
    Reply upload(const Params& fields, const std::vector<httplib::MultipartFormData>& files) {
        // The text fields are signed together, and the signature goes along as one more part. The
        // files are added after them, unsigned.
        httplib::MultipartFormDataItems items;
        for (const auto& [key, value] : signedParams(fields)) items.push_back({key, value, "", ""});
        for (const auto& file : files) items.push_back(file);
        // Megabytes stored under a sanitizer on a busy core take longer than the usual wait.
        httplib::Client uploading = client();
        uploading.set_read_timeout(std::chrono::seconds(30));
        return replyOf(uploading.Post("/api/user/edit", items));
    }
    // An edit by form. Called with no fields it changes nothing and answers with the user's
    // record, and the tests use it in that way to read the record back.
    Reply edit(const std::string& token, Params params) {
        params.emplace_back("token", token);
        return post("/api/user/edit", params);
    }
    // The path of the avatar that `bytes` become for the signed-in `token`.
    std::string uploadedAvatar(const std::string& token, const std::string& bytes) {
        // Each call makes a new address, as the service gives every upload a new name. What comes
        // back is only the path, ready for a client bound to the service.
        const Reply uploaded =
            upload({{"token", token}}, {{"avatar", bytes, "a.jpg", "image/jpeg"}});
        EXPECT_EQ(uploaded.errCode(), kSuccess) << uploaded.body;
        const std::string url = uploaded.data()["avatar"].asString();
        return url.substr(url.find("/upload/"));
    }

    // A GET or HEAD of `path` asking for `range` ("bytes=..."; the whole when empty).
    httplib::Result ask(std::string_view method, const std::string& path,
                        const std::string& range) const {
        // Without a range no header is sent at all, so the request is a plain one for the whole
        // file.
        httplib::Headers headers;
        if (!range.empty()) headers.emplace("Range", range);
        return method == "HEAD" ? client().Head(path, headers) : client().Get(path, headers);
    }
    // Asks as `ask` does and expects `status`; a part (206), ten bytes of `fill`.
    httplib::Result expectAnswer(std::string_view method, const std::string& path,
                                 const std::string& range, int status, char fill) const {
        // Names the request in each message, so the tests can run it over a table of methods and
        // ranges. The reply is returned for further checks and may be empty when the connection
        // failed.
        const std::string what = std::string(method) + " " + range;
        auto reply = ask(method, path, range);
        EXPECT_TRUE(reply) << what;
        if (!reply) return reply;
        EXPECT_EQ(reply->status, status) << what;
        // Every range used with this asks for ten bytes from a part of the file filled with one
        // letter, so the expected text can be made here without the file.
        if (status == 206) {
            EXPECT_EQ(reply->body, std::string(10, fill)) << what;
        }
        return reply;
    }

    // Keeps the upload of `path` (its `bytes`) in pieces of the store, as a store made before
    // larger files lay beside it did.
    void keepInPiecesOfTheStore(const std::string& path, const std::string& bytes) {
        // Works on the store from outside while the service runs, as another program would. The
        // address stays the same: only the file that its row names is exchanged.
        Store store(folder_ / "demo.sqlite");
        const std::string name = path.substr(path.rfind('/') + 1);
        // The number of the file stored until now. It is read before the row is changed, because
        // afterwards nothing names that file any more and it could not be dropped.
        const std::int64_t before =
            stored("SELECT file AS n FROM uploaded_files WHERE name = ?", {name});
        // The new copy is stored and the row turned to it before the old file is dropped, so at
        // each moment the row names a file that exists and a request in between would still be
        // answered.
        store.run("UPDATE uploaded_files SET file = ? WHERE name = ?",
                  {StoredFiles::keepInPieces(store, bytes), name});
        StoredFiles::drop(store, before);
        // Its pages in the store file itself, not in the log.
        store.checkpoint();
    }
};

// The lists a user picks from while filling in the profile. Jobs and star signs are the same for
// everyone and need no sign-in; styles differ between men and goddesses, and a caller without a
// token gets the men's.
TEST_F(ProfileEndpointsTest, ListsOfStylesJobsAndStarSigns) {
    const Reply jobs = get("/api/pub/job_list", {});
    ASSERT_EQ(jobs.errCode(), kSuccess);
    EXPECT_EQ(jobs.data()["list"].at(1)["name"].asString(), "工程师");
    EXPECT_EQ(jobs.data()["list"].at(1)["id"].asString(), "2");
    const Reply stars = get("/api/pub/star_list", {});
    ASSERT_EQ(stars.data()["list"].count(), 12u);
    EXPECT_EQ(stars.data()["list"].at(9)["name"].asString(), "魔羯");

    const Reply mens = get("/api/home/kind_list", {{"token", signIn("13800000001")}});
    const Reply goddesses = get("/api/home/kind_list", {{"token", signIn("13900000001")}});
    ASSERT_EQ(mens.errCode(), kSuccess);
    ASSERT_GT(mens.data().count(), 3u);
    EXPECT_EQ(mens.data().at(0)["name"].asString(), "简约");
    EXPECT_TRUE(mens.data().at(0)["photo"].asString().starts_with(service_->baseUrl() + "/pic/"));
    EXPECT_NE(goddesses.data().at(0)["name"].asString(), "简约") << "each role its own list";
    EXPECT_EQ(get("/api/home/kind_list", {}).data().at(0)["name"].asString(), "简约");
}

// The steps a new user goes through, with the marks that tell the app where he stands: isFirst
// stays "1" after the picture, name and gender and turns "0" with the styles. After that the
// gender may be sent again but not changed.
TEST_F(ProfileEndpointsTest, OnboardingSavesAvatarNicknameGenderThenStyles) {
    const Reply login = [&] {
        askForCode("13700000007");
        return post("/api/user/mobile_login",
                    {{"mobile", "13700000007"}, {"code", loggedCode("13700000007")}});
    }();
    const std::string token = login.data()["token"].asString();
    EXPECT_EQ(login.data()["isFirst"].asString(), "1");
    EXPECT_EQ(login.data()["edit_switch"].asString(), "1");

    const Reply basic = upload({{"nickname", "小米"}, {"token", token}, {"sex", "0"}},
                               {{"avatar", std::string(kJpeg), "avatar", "image/jpeg"}});
    ASSERT_EQ(basic.errCode(), kSuccess) << basic.body;
    EXPECT_EQ(basic.data()["nickname"].asString(), "小米");
    EXPECT_EQ(basic.data()["sex"].asString(), "0");
    // An edit answers with the whole user, token included, because the client replaces its stored
    // user by it. Without the token it would be signed out by its own edit.
    EXPECT_EQ(basic.data()["token"].asString(), token) << "the client keeps the reply's user";
    EXPECT_EQ(basic.data()["isFirst"].asString(), "1");
    const std::string avatar = basic.data()["avatar"].asString();
    ASSERT_TRUE(avatar.starts_with(service_->baseUrl() + "/upload/")) << avatar;
    const auto picture = client().Get(avatar.substr(service_->baseUrl().size()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->body, kJpeg);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");

    EXPECT_EQ(edit(token, {{"kid", "12,10,11,13"}}).errMsg(), "最多选择三个哦");
    const Reply styles = edit(token, {{"kid", "12,10"}});
    ASSERT_EQ(styles.errCode(), kSuccess) << styles.body;
    EXPECT_EQ(styles.data()["kindname"].asString(), "文艺青年,阳光男孩");
    EXPECT_EQ(styles.data()["isFirst"].asString(), "0") << "onboarding ends with the styles";
    // One part of eight is 12.5 percent, cut to a whole number.
    EXPECT_EQ(styles.data()["percentage"].asString(), "12");  // 1 of 8 parts

    // Sending the other gender is refused, while sending the same one again is accepted: the
    // client sends the whole form, so an unchanged value must pass.
    EXPECT_EQ(edit(token, {{"sex", "1"}}).errMsg(), "性别不可更改");
    EXPECT_EQ(edit(token, {{"sex", "0"}}).errCode(), kSuccess);
}

// A good edit first, so there is something to lose. Then come edits with one bad field each, and
// the text saved at the start must still be there after all of them.
TEST_F(ProfileEndpointsTest, EditsAreCheckedAndRolledBackTogether) {
    const std::string token = signIn("13800000003");
    const Reply job = edit(token, {{"jid", "3"}, {"star", "10"}, {"info", "你好"}});
    ASSERT_EQ(job.errCode(), kSuccess) << job.body;
    EXPECT_EQ(job.data()["jobname"].asString(), "设计师");
    EXPECT_EQ(job.data()["starname"].asString(), "魔羯");
    EXPECT_EQ(job.data()["info"].asString(), "你好");

    struct Case {
        Params params;
        const char* message;
    };
    for (const Case& c :
         {Case{{{"nickname", " \n"}}, "昵称不能为空"}, Case{{{"jid", "99"}}, "参数错误: jid"},
          Case{{{"kid", "1,x"}}, "参数错误: kid"}, Case{{{"sex", "2"}}, "参数错误: sex"},
          Case{{{"info", std::string(601, 'a')}}, "内容过长"},
          Case{{{"info", "不会保存"}, {"star", "0"}}, "参数错误: star"}}) {
        const Reply refused = edit(token, c.params);
        EXPECT_EQ(refused.errCode(), kBadRequest) << c.message;
        EXPECT_EQ(refused.errMsg(), c.message);
    }
    // Named as a voice and sent with the type of one, but the bytes are plain text. The service
    // goes by what is in the file.
    const Reply voice = upload({{"token", token}}, {{"voice", "not audio", "voice", "audio/AMR"}});
    EXPECT_EQ(voice.errMsg(), "不支持的文件格式");
    EXPECT_EQ(edit(token, {{"hobbies", "跑步"}}).data()["info"].asString(), "你好")
        << "a refused edit keeps nothing";
    EXPECT_EQ(edit(token, {}).data()["voice"].asString(), "");
    // A plain form must be signed even though an upload with the same fields need not be. The name
    // is read afterwards to see that the refused edit did not get through.
    const Reply unsignedForm =
        post("/api/user/edit", {{"token", token}, {"nickname", "无签名"}}, /*sign=*/false);
    EXPECT_EQ(unsignedForm.errCode(), kBadSignature) << "only uploads may come unsigned";
    EXPECT_NE(edit(token, {}).data()["nickname"].asString(), "无签名");
    EXPECT_EQ(client().Get("/upload/999")->status, 404);
    EXPECT_EQ(client().Get("/upload/1x")->status, 404);
}

// Each text of the profile has its length: the nickname 40 characters, the other texts 200,
// counted as the client counts them (a Chinese character is one).
TEST_F(ProfileEndpointsTest, ProfileTextsHaveTheirLengths) {
    const std::string token = signIn("13800000003");
    struct Case {
        const char* key;
        std::size_t limit;
    };
    for (const Case& c : {Case{"nickname", 40}, Case{"info", 200}, Case{"province", 200},
                          Case{"city", 200}, Case{"nsjob", 200}, Case{"hobbies", 200}}) {
        // Built from a Chinese character of three bytes: forty of them are 120 bytes and are
        // accepted, so the length is counted in characters. The same text is read back to see that
        // nothing was cut off.
        std::string longest;
        for (std::size_t i = 0; i < c.limit; ++i) longest += "好";
        const Reply kept = edit(token, {{c.key, longest}});
        ASSERT_EQ(kept.errCode(), kSuccess) << c.key << ": " << kept.body;
        EXPECT_EQ(edit(token, {}).data()[c.key].asString(), longest) << c.key;
        // One character over the limit, once in Chinese and once in plain letters, so counting by
        // bytes fails one way or the other.
        for (const std::string& tooLong : {longest + "好", std::string(c.limit + 1, 'a')}) {
            const Reply refused = edit(token, {{c.key, tooLong}});
            EXPECT_EQ(refused.errCode(), kBadRequest) << c.key << " of " << tooLong.size();
            EXPECT_EQ(refused.errMsg(), "内容过长") << c.key;
        }
        EXPECT_EQ(edit(token, {}).data()[c.key].asString(), longest) << c.key << " kept";
    }
}

// A new avatar, photo or voice replaces the old one on the disk too.
TEST_F(ProfileEndpointsTest, AReplacedUploadIsDeleted) {
    const std::string token = signIn("13800000003");
    // Uploads a file as the given part, which is also the name of the field that holds its address
    // in the reply, so the same steps serve for the avatar and the photo.
    const auto replace = [&](const char* part) {
        const Reply reply =
            upload({{"token", token}}, {{part, std::string(kJpeg), part, "image/jpeg"}});
        EXPECT_EQ(reply.errCode(), kSuccess) << reply.body;
        const std::string url = reply.data()[part].asString();
        return url.substr(url.find("/upload/"));
    };
    for (const char* part : {"avatar", "photo"}) {
        const std::string first = replace(part);
        ASSERT_EQ(client().Get(first)->status, 200) << part;
        const std::string second = replace(part);
        // The old address is gone as soon as the new file is there, so an address from an earlier
        // reply should not be kept by a client.
        EXPECT_EQ(client().Get(first)->status, 404) << part << ": the replaced one is gone";
        EXPECT_EQ(client().Get(second)->status, 200) << part;
    }
    // Two uploads of each kind were made, four in all, and only the latest of each is still in the
    // table.
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM uploaded_files WHERE owner = 1003"), 2)
        << "his avatar and his photo, nothing else";
}

// The bytes this process (the service runs in it) holds in allocations now: freed memory the
// allocator keeps for later does not count.
std::size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer replaces the allocator, so the C library's own figures would not see the
    // program's memory; its own count is asked in their place.
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return __sanitizer_get_current_allocated_bytes();
#endif
#endif
    // The first figure is what is in use inside the heap, the second the large blocks the
    // allocator maps separately. A buffer of several megabytes is usually one of the latter, so
    // both are needed.
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Each slow reader of a large upload once held a copy of it (32 readers of an 8 MB avatar held
// 328 MB): a reader now holds a piece of it.
TEST_F(ProfileEndpointsTest, SlowReadersOfALargeUploadHoldAPieceEachNotACopy) {
    constexpr int kReaders = 8;
    // With fewer workers than readers some would wait for their turn and hold nothing, and the
    // test would pass without showing anything.
    connections_.workers = 2 * kReaders;  // every reader is served at once
    start();
    const std::string token = signIn("13800000001");
    const std::string jpeg = std::string(kJpeg) + std::string(7 * 1024 * 1024, 'j');
    const Reply uploaded = upload({{"token", token}}, {{"avatar", jpeg, "a.jpg", "image/jpeg"}});
    ASSERT_EQ(uploaded.errCode(), kSuccess) << uploaded.body;
    const std::string url = uploaded.data()["avatar"].asString();
    const std::string path = url.substr(url.find("/upload/"));
    // Taken after the upload is finished, so memory used for receiving the picture is not put down
    // to the readers.
    const std::size_t before = allocatedBytes();
    // Readers that take the head and a little, then nothing more.
    std::vector<int> slow;
    for (int i = 0; i < kReaders; ++i) {
        // The small receive buffer keeps the kernel from taking in the whole picture on the
        // reader's behalf. The service is then really held up in the middle of sending.
        const int fd =
            testing::connectToLoopback(service_->port(), "127.0.0.1", /*receiveBuffer=*/4096);
        ASSERT_GE(fd, 0);
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n";
        ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
        slow.push_back(fd);
    }
    for (const int fd : slow) {
        std::string received;
        char buffer[1024];
        // Reads until the end of the head and four bytes more: the blank line starts at the
        // position found and is four bytes long, so eight past it means that the body has begun.
        while (received.find("\r\n\r\n") == std::string::npos ||
               received.size() < received.find("\r\n\r\n") + 8) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            ASSERT_GT(n, 0);
            received.append(buffer, static_cast<std::size_t>(n));
        }
        EXPECT_TRUE(received.starts_with("HTTP/1.1 200")) << received.substr(0, 100);
    }
    const std::size_t now = allocatedBytes();
    // The numbers have no sign, and the process may by chance hold less than before; taking the
    // smaller of the two makes the difference zero then and not an enormous number.
    const std::size_t held = now - std::min(before, now);
    for (const int fd : slow) ::close(fd);
    // A piece each, and what the store's connections keep whatever they read.
    EXPECT_LT(held, jpeg.size() * kReaders / 2)
        << held / 1024 / 1024 << " MB for " << kReaders << " slow readers";
}

// A stored file never changes, and a reply sends the file its request found. A picture
// replaced by one of the same size while a reply sends it (the old file dropped first, so that
// the new one could have taken its place): one beside the store goes on whole from the file the
// reply opened, as it was; one in pieces of the store (as a store made before kept it) ends
// where its dropped pieces went missing. Neither sends a byte of the other picture, and the next
// reply sends the new one.
TEST_F(ProfileEndpointsTest, AFileReplacedWhileItIsSentGoesOnAsItWasOrIsCutNeverMixed) {
    start();
    const std::string token = signIn("13800000001");
    // The two pictures have the same length and differ in one letter, repeated. A single "k" in
    // the reply would show that bytes of the new picture were sent as part of the old one.
    const std::string jpeg = std::string(kJpeg) + std::string(7 * 1024 * 1024, 'j');
    const std::string other = std::string(kJpeg) + std::string(7 * 1024 * 1024, 'k');
    for (const bool inPieces : {false, true}) {
        SCOPED_TRACE(inPieces ? "in pieces of the store" : "beside the store");
        const std::string path = uploadedAvatar(token, jpeg);
        // The second round has the same picture kept inside the database, where the reply fetches
        // it piece by piece and has no open file to hold on to.
        if (inPieces) keepInPiecesOfTheStore(path, jpeg);
        const std::string name = path.substr(path.rfind('/') + 1);

        const int fd =
            testing::connectToLoopback(service_->port(), "127.0.0.1", /*receiveBuffer=*/4096);
        ASSERT_GE(fd, 0);
        // A reply left hanging fails the test instead of stalling it.
        const timeval patience{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n";
        ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
        std::string received;
        char buffer[64 * 1024];
        // Adds what has arrived and says whether there was any. Both the end of the connection and
        // the time limit give false.
        const auto receive = [&] {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
            return n > 0;
        };
        // Only the head is waited for, with whatever came along. With the small receive buffer
        // most of the body is still to be sent when the picture is replaced.
        while (received.find("\r\n\r\n") == std::string::npos && receive()) {
        }
        ASSERT_TRUE(received.starts_with("HTTP/1.1 200")) << received.substr(0, 100);
        {
            Store store(folder_ / "demo.sqlite");
            // Dropping the old file, storing the new one and turning the row to it are committed
            // together, so the service sees either the old state or the new. The name, and with it
            // the address, stays the same.
            Store::Transaction replacing(store);
            const auto old =
                store.queryOne("SELECT file AS n FROM uploaded_files WHERE name = ?", {name});
            StoredFiles::drop(store, old->get("n").asInt());
            store.run("UPDATE uploaded_files SET file = ? WHERE name = ?",
                      {StoredFiles::keep(store, other), name});
            replacing.commit();
        }
        const std::size_t body = received.find("\r\n\r\n") + 4;
        while (received.size() < body + jpeg.size() && receive()) {
        }
        ::close(fd);
        const std::string sent = received.substr(body);
        // What arrived has to be the beginning of the old picture, whole or not. The message
        // counts the foreign letters, which says more than 7 MB printed out.
        EXPECT_TRUE(sent == jpeg.substr(0, sent.size()))
            << std::count(sent.begin(), sent.end(), 'k') << " bytes of the other file";
        if (inPieces) {
            // The pieces that were still to come are gone, so the reply ends early and the log
            // says why. The client can tell, as it was promised more bytes than it got.
            EXPECT_LT(sent.size(), jpeg.size()) << "the reply goes no further than the pieces";
            EXPECT_TRUE(log_->contains("dropped while a reply sent it"));
        } else {
            EXPECT_EQ(sent.size(), jpeg.size()) << "the reply sends the file it opened whole";
        }
        EXPECT_TRUE(client().Get(path)->body == other) << "the next reply sends the new picture";
    }
}

// Holds the next request that finds a stored file's row there, before it opens or reads the
// file, until let go (or the test's bound passes). Shared with the service's threads, which
// may outlive the test's body.
class StoredFileHold {
public:
    // Returns the function the service calls. It holds its own share of the state, so it stays
    // usable when this object is gone and a service thread is still inside it.
    std::function<void()> step() {
        return [state = state_] {
            std::unique_lock lock(state->mutex);
            // Takes the flag and clears it in one go under the lock, so only the first request
            // after holdNext() is held and later ones pass straight through.
            if (!std::exchange(state->holdNext, false)) return;
            state->held = true;
            state->changed.notify_all();
            // Waits for release() but no longer than a minute, so a test that fails before letting
            // go does not block the service for ever. The lock is given up during the wait.
            state->changed.wait_for(lock, std::chrono::seconds(60),
                                    [&] { return state->released; });
        };
    }
    // Clears what an earlier round left and arms the hold. It must be called before the request to
    // be caught is sent, and after those that should not be.
    void holdNext() {
        std::lock_guard lock(state_->mutex);
        *state_ = {};
        state_->holdNext = true;
    }
    // True once a request stands in the hold, false if none came within a minute. After it returns
    // true the test may change the store, knowing that the request has found its row and gone no
    // further.
    bool waitUntilHeld() {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, std::chrono::seconds(60),
                                        [&] { return state_->held; });
    }
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool holdNext = false;
        bool held = false;
        bool released = false;
        // A mutex and a condition variable cannot be assigned, so assigning a state resets just
        // the three flags. holdNext() uses it to begin a new round while it holds that same mutex.
        State& operator=(const State&) {
            holdNext = held = released = false;
            return *this;
        }
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A range asked while its picture is replaced (its file dropped, the file beside the store
// removed once the drop commits) answers as the store stands after the drop or with the bytes as
// they were, never 500: it found the file's row in its snapshot, then the file was gone
// ("missing from the store"). Held between finding the row and reading the file while the
// replacement commits: a large file lies beside the store, removed by then, so the range finds
// it dropped (404); a small one lies in pieces of the store, read in the range's snapshot, so it
// gets the bytes as they were (206).
TEST_F(ProfileEndpointsTest, ARangeRacingTheDropOfItsFileAnswers404OrTheBytesAsTheyWere) {
    StoredFileHold hold;
    // Has to be set before start(), which copies it into the service's options. The service of
    // SetUp runs without it, and the restart brings it in.
    storedFileFound_ = hold.step();
    start();
    const std::string token = signIn("13800000001");
    // The size decides where the file lies, and that decides the outcome: one megabyte is beside
    // the store and is removed with the drop, twenty kilobytes are in the database and remain
    // readable in the snapshot.
    const struct {
        std::size_t size;
        int status;
    } cases[] = {{1024 * 1024, 404}, {20 * 1024, 206}};
    for (const auto& [size, status] : cases) {
        SCOPED_TRACE(size);
        // Filled with letters that change from byte to byte, so that a range from a wrong place
        // would give other letters and not pass by chance.
        std::string picture(kJpeg);
        while (picture.size() < size) picture += static_cast<char>('a' + picture.size() % 26);
        const std::string path = uploadedAvatar(token, picture);
        hold.holdNext();
        std::optional<httplib::Result> asked;
        // Asked on another thread, as the request will not return until it is let go. Its result
        // is looked at only after join(), so no lock is needed for it.
        std::thread asking([&] { asked.emplace(ask("GET", path, "bytes=100-109")); });
        ASSERT_TRUE(hold.waitUntilHeld());
        // The replacement goes through while the range is held. It is answered because the hold
        // has already caught its one request.
        const std::string replacement = uploadedAvatar(token, std::string(kJpeg) + "another");
        hold.release();
        asking.join();
        EXPECT_NE(replacement, path);
        ASSERT_TRUE(*asked) << "no whole answer";
        EXPECT_EQ((*asked)->status, status);
        if (status == 206) {
            EXPECT_EQ((*asked)->body, picture.substr(100, 10)) << "the bytes as they were";
        }
        // The wording of the log line for a damaged store. A picture that was replaced in the
        // normal way must not be reported as one.
        EXPECT_FALSE(log_->contains("missing from the store"));
        // Afterwards both cases look the same: the old address is gone, whatever the held range
        // was given.
        EXPECT_EQ(client().Get(path)->status, 404) << "the replaced picture is gone";
    }
}

// What this process (the service runs in it) has read from files and written to them so far,
// and its read calls.
struct FileTraffic {
    std::size_t read = 0;
    std::size_t written = 0;
    std::size_t readCalls = 0;
    std::size_t writeCalls = 0;
};
// The calls that read a file other than those that send it to a socket: the kernel counts
// a send from a file as one read call and one write call, as many as the socket's room asks.
// (Other write calls, the log's, only lower it.)
std::size_t readCallsBetween(const FileTraffic& before, const FileTraffic& after) {
    // Sending from a file counts once as a read and once as a write, so taking the writes off
    // leaves the plain reads: twelve reads and eight writes leave four. The smaller of the two is
    // taken, so more writes than reads give zero and not a huge number.
    const std::size_t reads = after.readCalls - before.readCalls;
    return reads - std::min(reads, after.writeCalls - before.writeCalls);
}
FileTraffic fileTraffic() {
    FileTraffic traffic;
    std::ifstream file("/proc/self/io");
    const std::string io((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Finds the name and reads the number behind it. A system that does not have the file or the
    // entry gives 0, and then differences are 0 too.
    const auto field = [&](std::string_view name) -> std::size_t {
        const auto at = io.find(name);
        return at == std::string::npos ? 0 : std::stoull(io.substr(at + name.size()));
    };
    traffic.read = field("rchar: ");
    traffic.written = field("wchar: ");
    traffic.readCalls = field("syscr: ");
    traffic.writeCalls = field("syscw: ");
    return traffic;
}

// The opens of files in a folder since the last look, as the kernel notes them (inotify).
class FolderOpens {
public:
    // Watches the folder from now on. The descriptor does not block, so looking for events that
    // are not there returns at once and does not wait.
    explicit FolderOpens(const std::filesystem::path& folder)
        : notes_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // Its closes too: the kernel merges a note into the one before when they are alike.
        EXPECT_GE(::inotify_add_watch(notes_.get(), folder.c_str(), IN_OPEN | IN_CLOSE), 0)
            << folder;
    }
    std::size_t sinceLastLook() {
        std::size_t opens = 0;
        // The kernel writes records into the buffer that are read in place, so it must be aligned
        // as they are.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(notes_.get(), buffer, sizeof buffer)) > 0;) {
            // One read can bring several records of different lengths, as each may be followed by
            // a name. The step is therefore the fixed part and the length the record itself gives.
            for (ssize_t at = 0; at < n;) {
                const auto* note = reinterpret_cast<const inotify_event*>(buffer + at);
                // Opening the folder itself is noted too, with a mark for directories; only files
                // are counted.
                if ((note->mask & IN_OPEN) != 0 && (note->mask & IN_ISDIR) == 0) ++opens;
                at += static_cast<ssize_t>(sizeof(inotify_event) + note->len);
            }
        }
        return opens;
    }

private:
    sys::FileDescriptor notes_;
};

// A reply of a stored file writes nothing but the socket and reads what it sends, once: a HEAD
// reads no byte of it, a range the bytes (or the piece) they lie in, a whole reply each byte
// once. A file beside the store goes from the kernel's cache to the socket in a few calls (it
// took 226 read calls for 8 MB through the store's pages), and the next reply's again; the
// pieces of a file in the store that the last reply read serve the next one (a file never
// changes). A reply opens a file beside the store once, however long it takes (it was opened
// for each turn of sending, ten times for an 8 MB reply).
TEST_F(ProfileEndpointsTest, AStoredFileIsSentWithoutWritingAndReadsOnlyWhatItSends) {
    start();
    const std::string token = signIn("13800000001");
    const std::string jpeg = std::string(kJpeg) + std::string(7 * 1024 * 1024, 'j');
    // The allowance for reading around the bytes that are sent. It is far below the 7 MB of the
    // picture, so a reply that read the whole file for a single byte would go well past it.
    constexpr std::size_t kLittle = 128 * 1024;  // the store's index pages and a piece
    // The request's row, a look at the file, the count itself; in the store, its pieces' rows
    // looked at too, a page a call.
    constexpr std::size_t kFewCalls = 16;
    constexpr std::size_t kFewCallsInPieces = 48;
    // A piece (256 KB at most) in blocks of 64 KB and the tables' pages.
    constexpr std::size_t kCallsInPieces = (7 * 1024 * 1024 / (256 * 1024) + 1) * 8;
    struct Case {
        const char* method;
        const char* range;
        int status;
        std::size_t bodyBytes;
        std::size_t mayRead;
        std::size_t mayCall;
    };
    for (const bool inPieces : {false, true}) {
        const std::string path = uploadedAvatar(token, jpeg);
        if (inPieces) keepInPiecesOfTheStore(path, jpeg);
        const std::size_t few = inPieces ? kFewCallsInPieces : kFewCalls;
        // A whole picture from a file takes a few calls, as the kernel sends it on. From the
        // database each piece has to be read into memory first.
        const std::size_t wholeCalls = inPieces ? kCallsInPieces : kFewCalls;
        const Case cases[] = {
            {"HEAD", "", 200, 0, kLittle, few},
            {"GET", "bytes=0-0", 206, 1, kLittle, few},
            {"GET", "bytes=-1", 206, 1, kLittle, few},
            {"GET", "bytes=4000000-4000009", 206, 10, kLittle, few},
            {"GET", "", 200, jpeg.size(), jpeg.size() + kLittle, wholeCalls},
            {"GET", "", 200, jpeg.size(), inPieces ? kLittle : jpeg.size() + kLittle, few},
        };
        // Set up after the upload, so the opening of the file while it was written is not counted.
        FolderOpens opens(StoredFiles::folderOf(folder_ / "demo.sqlite"));
        for (const Case& c : cases) {
            const std::string what =
                std::string(inPieces ? "in pieces: " : "beside: ") + c.method + " " + c.range;
            // The figures are for the whole process, so nothing else may be going on between the
            // two readings. The test sends one request at a time.
            const FileTraffic before = fileTraffic();
            const auto reply = ask(c.method, path, c.range);
            const FileTraffic after = fileTraffic();
            // One opening for each reply from a file, none for pieces. Looking also clears the
            // count for the next case.
            EXPECT_LE(opens.sinceLastLook(), inPieces ? 0u : 1u) << what << ": opens of its file";
            ASSERT_TRUE(reply) << what;
            EXPECT_EQ(reply->status, c.status) << what;
            EXPECT_EQ(reply->body.size(), c.bodyBytes) << what;
            // A body sent from a file counts as written (to the socket).
            EXPECT_LT(after.written - before.written, c.bodyBytes + 16 * 1024)
                << what << ": written for a reply";
            EXPECT_LT(after.read - before.read, c.mayRead) << what << ": read for a reply";
            EXPECT_LE(readCallsBetween(before, after), c.mayCall) << what << ": read calls";
        }
    }
}

// A picture whose row names a file the store no longer holds is a server error, logged; never
// a 200 with an envelope of an error in it.
TEST_F(ProfileEndpointsTest, AStoredFileThatCannotBeReadIsAServerErrorInTheLog) {
    start();
    const std::string path = uploadedAvatar(signIn("13800000001"), std::string(kJpeg) + "picture");
    {
        Store store(folder_ / "demo.sqlite");
        // Removes the stored file and leaves the row that names it, a state the service itself
        // does not make. It stands for a damaged store.
        StoredFiles::drop(store, stored("SELECT file AS n FROM uploaded_files"));
    }
    for (const bool head : {false, true}) {
        const auto reply = head ? client().Head(path) : client().Get(path);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 500) << (head ? "HEAD" : "GET");
    }
    // The envelope says what failed, not that the request was malformed.
    EXPECT_EQ(replyOf(client().Get(path)).json["errMsg"].asString(), "文件读取失败");
    EXPECT_TRUE(log_->contains("GET " + path +
                               " -> 500 (uploaded_files names a stored file the store lacks)"));
    EXPECT_TRUE(log_->contains("HEAD " + path + " -> 500"));
}

// A reply needing a piece the store lacks answers 500 before its status line, logged: a GET
// answered 200 and was cut where the piece was missing, and a range inside it 206 with no
// bytes. A range whose pieces are all there is still answered. The file lies in pieces of the
// store, as every file of a store made before did.
TEST_F(ProfileEndpointsTest, AStoredFileMissingAPieceAnswers500ForTheRepliesThatNeedIt) {
    start();
    const std::string jpeg = std::string(kJpeg) + std::string(1024 * 1024, 'p');
    const std::string path = uploadedAvatar(signIn("13800000001"), jpeg);
    constexpr std::size_t kPiece = StoredFiles::kPieceBytes;
    // Pieces are used only in this form of storage, so the picture is moved into it before one is
    // taken out.
    keepInPiecesOfTheStore(path, jpeg);
    {
        Store store(folder_ / "demo.sqlite");
        // Pieces are counted from 0, so this one holds the bytes from eight times the piece size
        // up to just before nine times. The picture is longer than that on both sides.
        store.run("DELETE FROM stored_file_pieces WHERE n = 8");
    }
    const auto range = [](std::size_t first, std::size_t last) {
        return std::to_string(first) + "-" + std::to_string(last);
    };
    const struct Case {
        const char* method;
        std::string range;
        int status;
    } cases[] = {
        {"GET", "", 500},
        {"HEAD", "", 500},
        {"GET", "bytes=" + range(8 * kPiece + 10, 8 * kPiece + 20), 500},
        {"GET", "bytes=" + range(7 * kPiece, 9 * kPiece), 500},
        {"GET", "bytes=0-9," + range(8 * kPiece, 8 * kPiece + 9), 500},
        {"GET", "bytes=" + range(2 * kPiece, 2 * kPiece + 9), 206},
        {"GET", "bytes=-10", 206},
    };
    for (const Case& c : cases) {
        const auto reply = expectAnswer(c.method, path, c.range, c.status, 'p');
        ASSERT_TRUE(reply);
        // A HEAD has no body to look at, and a part has the picture's bytes, so only the failed
        // GETs carry the message.
        if (c.status != 206 && std::string_view(c.method) == "GET") {
            EXPECT_EQ(replyOf(reply).json["errMsg"].asString(), "文件读取失败")
                << c.method << " " << c.range;
        }
    }
    // The log names the bytes that are gone, not those asked for.
    const std::string ofSize = " of " + std::to_string(jpeg.size()) + " missing from the store)";
    EXPECT_TRUE(log_->contains("GET " + path + " -> 500 (bytes " +
                               range(8 * kPiece, 9 * kPiece - 1) + ofSize));
    EXPECT_TRUE(log_->contains("HEAD " + path + " -> 500 (bytes " +
                               range(8 * kPiece, 9 * kPiece - 1) + ofSize));
    EXPECT_TRUE(log_->contains("GET " + path + " -> 500 (bytes " +
                               range(8 * kPiece + 10, 8 * kPiece + 20) + ofSize));
    EXPECT_TRUE(log_->contains("GET " + path + " -> 500 (bytes " +
                               range(8 * kPiece, 8 * kPiece + 9) + ofSize));
    // Two pieces apart are named each; the last one, shorter, by its own bytes.
    {
        Store store(folder_ / "demo.sqlite");
        // Piece 16 is the last of the picture and shorter than the others, so its gap ends at the
        // last byte of the picture and not at the end of a full piece.
        store.run("DELETE FROM stored_file_pieces WHERE n = 16");
    }
    ASSERT_TRUE(client().Get(path));
    EXPECT_TRUE(log_->contains("GET " + path + " -> 500 (bytes " +
                               range(8 * kPiece, 9 * kPiece - 1) + ", " +
                               range(16 * kPiece, jpeg.size() - 1) + ofSize));
}

// A file beside the store that lacks bytes its row promises (cut short, or gone) answers 500
// for the replies that need them, before the status line, its log line naming the bytes
// missing; a range within what is there is still answered.
TEST_F(ProfileEndpointsTest, AFileBesideTheStoreCutShortAnswers500ForTheRepliesThatNeedIt) {
    start();
    const std::string jpeg = std::string(kJpeg) + std::string(1024 * 1024, 'c');
    const std::string path = uploadedAvatar(signIn("13800000001"), jpeg);
    // Finds where the upload really lies: the row of the address names a stored file, and that has
    // a name in the folder beside the store.
    const auto beside = [&] {
        Store store(folder_ / "demo.sqlite");
        return StoredFiles::folderOf(folder_ / "demo.sqlite") /
               store
                   .queryOne(
                       "SELECT f.name FROM uploaded_files AS u JOIN stored_files AS f"
                       " ON f.id = u.file")
                   ->get("name")
                   .asString();
    }();
    constexpr std::size_t kCut = 600 * 1024;
    // Cuts the file behind the service's back. The row still promises the full length, and the
    // service has to notice the difference before it sends a status.
    std::filesystem::resize_file(beside, kCut);
    const auto bytes = [](std::size_t first, std::size_t last) {
        return std::to_string(first) + "-" + std::to_string(last);
    };
    const std::string ofSize = " of " + std::to_string(jpeg.size()) + " missing from the store)";
    const struct Case {
        const char* method;
        std::string range;
        int status;
        std::string missing;  // in the log line
    } cases[] = {
        {"GET", "", 500, bytes(kCut, jpeg.size() - 1)},
        {"HEAD", "", 500, bytes(kCut, jpeg.size() - 1)},
        {"GET", "bytes=" + bytes(kCut - 5, kCut + 4), 500, bytes(kCut, kCut + 4)},
        {"GET", "bytes=" + bytes(kCut - 10, kCut - 1), 206, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(expectAnswer(c.method, path, c.range, c.status, 'c'));
        if (!c.missing.empty()) {
            EXPECT_TRUE(log_->contains(std::string(c.method) + " " + path + " -> 500 (bytes " +
                                       c.missing + ofSize))
                << c.method << " " << c.range;
        }
    }
    // With the file gone altogether the gap is the whole picture, from 0 to its last byte.
    std::filesystem::remove(beside);
    EXPECT_EQ(client().Get(path)->status, 500) << "gone";
    EXPECT_TRUE(
        log_->contains("GET " + path + " -> 500 (bytes " + bytes(0, jpeg.size() - 1) + ofSize));
}

// The page limit every store connection opened while a SmallDisk stands without a file system
// of its own takes (sqlite3_auto_extension takes a plain function).
std::atomic<std::int64_t> smallDiskPageLimit{0};

// SQLite calls this for each connection as it is opened. The limit on pages belongs to the
// connection and not to the file, so it must be set anew each time; setting it once for the test's
// own connection would not bind the service.
int limitStorePages(sqlite3* db, const char**, const sqlite3_api_routines*) {
    const std::string limit =
        "PRAGMA max_page_count = " + std::to_string(smallDiskPageLimit.load());
    sqlite3_exec(db, limit.c_str(), nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

// A disk with `roomBytes` free holding what `folder` holds, for the threads the test's thread
// starts while it stands (a service's): a tmpfs mounted over the folder in a mount namespace of
// the test thread's own where it may mount one (root), else the store's own page limit on every
// connection opened meanwhile (then the write-ahead log lies outside it). `store` is the
// folder's store, checkpointed.
class SmallDisk {
public:
    // Tries for a real small disk first and falls back to the page limit, so the test runs with
    // and without the right to mount. mounted() tells which it was, for the messages.
    SmallDisk(const std::filesystem::path& folder, const std::filesystem::path& store,
              std::int64_t roomBytes)
        : folder_(folder) {
        if (!mountDisk(roomBytes)) limitPages(store, roomBytes);
    }
    // Undone in the opposite order: the limit is taken off new connections, the disk is unmounted
    // while the thread is still in its own mount space, and then the thread returns. A service
    // using the folder must be gone by now.
    ~SmallDisk() {
        if (limited_) sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(limitStorePages));
        // Negative means that the thread never left its mount space. It may have left it without
        // the mount succeeding, and then it still has to go back.
        if (originalSpace_ < 0) return;
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
        EXPECT_EQ(setns(originalSpace_, CLONE_NEWNS), 0) << "back in the test's mount namespace";
        close(originalSpace_);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }

private:
    bool mountDisk(std::int64_t roomBytes) {
        // Keeps a handle on the present mount space. After unshare() there would be no other way
        // back, and the tests that follow run on this same thread.
        originalSpace_ = open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (originalSpace_ < 0) return false;
        // Gives this thread a mount space of its own. Threads it starts afterwards share it, so
        // the service must be started after this object is made; the rest of the system sees
        // nothing of the mount.
        if (unshare(CLONE_NEWNS) != 0) {
            close(std::exchange(originalSpace_, -1));
            return false;
        }
        // The new disk will cover the folder and hide what is in it, so the contents are copied
        // out first and copied in again once it is mounted.
        const std::filesystem::path aside = folder_.string() + "-aside";
        std::filesystem::copy(folder_, aside, std::filesystem::copy_options::recursive);
        std::int64_t held = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(aside)) {
            if (entry.is_regular_file()) held += static_cast<std::int64_t>(entry.file_size());
        }
        // The size is what the files take plus the room wanted, rounded down to whole blocks of
        // 4,096 bytes.
        const std::string size = "size=" + std::to_string((held + roomBytes) / 4096 * 4096);
        // First the whole tree is made private, so that the mount does not spread to the space it
        // was copied from; only then is the disk mounted.
        mounted_ = mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount("tmpfs", folder_.c_str(), "tmpfs", 0, size.c_str()) == 0;
        if (mounted_) {
            std::filesystem::copy(aside, folder_, std::filesystem::copy_options::recursive);
        }
        std::filesystem::remove_all(aside);
        // False leads the constructor to the page limit, also when the thread has its own mount
        // space by now but the mount was refused.
        return mounted_;
    }

    void limitPages(const std::filesystem::path& store, std::int64_t roomBytes) {
        Store opened(store);
        // The store's size now, in pages. The room is turned into pages of 4,096 bytes and added,
        // so the store can grow by just that much: 4 MB would be 1,024 pages.
        const std::int64_t pages = opened.queryOne("PRAGMA page_count")->get("page_count").asInt();
        smallDiskPageLimit = pages + roomBytes / 4096;
        limited_ =
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(limitStorePages)) == SQLITE_OK;
    }

    const std::filesystem::path folder_;
    int originalSpace_ = -1;
    bool mounted_ = false;
    bool limited_ = false;
};

// A store made when files were BLOBs of their rows: each moves into a stored file at the next
// start, served byte for byte under its old address.
TEST_F(ProfileEndpointsTest, FilesOfAStoreMadeBeforeAreMovedIntoStoredFiles) {
    // The service is stopped so that its tables can be replaced by those of the older layout, in
    // which the bytes lay in the rows themselves.
    service_.reset();
    const std::string jpeg = std::string(kJpeg) + std::string(200 * 1024, 'o');
    const std::string attachment(70 * 1024, 'a');
    {
        Store store(folder_ / "demo.sqlite");
        store.execute(
            "DROP TABLE uploaded_files; DROP TABLE im_files;"
            "CREATE TABLE uploaded_files (name TEXT PRIMARY KEY, owner INTEGER NOT NULL,"
            " private INTEGER NOT NULL DEFAULT 0, content_type TEXT NOT NULL, bytes BLOB NOT NULL);"
            "CREATE TABLE im_files (name TEXT PRIMARY KEY, bytes BLOB NOT NULL,"
            " created INTEGER NOT NULL)");
        // One picture of a little over 200 KB and one attachment of 70 KB, which make up the 270
        // KB named in the log line further down.
        store.run("INSERT INTO uploaded_files VALUES (?, 1001, 0, 'image/jpeg', ?)",
                  {std::string(32, 'a'), sys::Value(sys::Data(jpeg.begin(), jpeg.end()))});
        store.run(
            "INSERT INTO im_files VALUES (?, ?, 0)",
            {std::string(16, 'b'), sys::Value(sys::Data(attachment.begin(), attachment.end()))});
    }
    start();
    // Served while they move, and after.
    for (int moved = 0; moved < 2; ++moved) {
        EXPECT_EQ(client().Get("/upload/" + std::string(32, 'a'))->body, jpeg) << moved;
        EXPECT_EQ(client().Get("/im/files/" + std::string(16, 'b'))->body, attachment) << moved;
        EXPECT_TRUE(sys::RunLoop::main().runUntil(
            [&] { return log_->contains("moved 2 stored files in "); }, 30));
    }
    EXPECT_TRUE(log_->contains("moving 2 stored files (270 KB) of a store made before"));
    Store store(folder_ / "demo.sqlite");
    for (const char* table : {"uploaded_files", "im_files"}) {
        const auto columns = store.columns(table);
        // The new layout has no column of bytes, and the table that held the old rows during the
        // move is gone too: nothing of the old form is left.
        EXPECT_EQ(std::count(columns.begin(), columns.end(), "bytes"), 0) << table;
        EXPECT_TRUE(store.columns(std::string(table) + "_before_pieces").empty()) << table;
        // Looks for a "file" column that may be empty and expects to find none. A moved table must
        // have the same rules as one made new, or a later insert without a file would pass in one
        // store and not in the other.
        EXPECT_FALSE(
            store.queryOne("SELECT 1 AS x FROM pragma_table_info(?)"
                           " WHERE name = 'file' AND \"notnull\" = 0",
                           {std::string(table)}))
            << table << ": a moved file column is NOT NULL as a new one";
    }
}

// An older store's files move on a nearly full disk: the move stops while a step would leave
// less than the reserve free, and sign-ins and small writes go on, at this start and the next,
// the files served from where they are. The move took the last room before, and every write
// after it failed with "database or disk is full", at every start.
TEST_F(ProfileEndpointsTest, AMoveOnANearlyFullDiskLeavesSignInsTheirRoom) {
    service_.reset();
    const std::string jpeg = std::string(kJpeg) + std::string(6 * 1024 * 1024, 'o');
    const std::string name(32, 'a');
    {
        Store store(folder_ / "demo.sqlite");
        store.execute(
            "DROP TABLE uploaded_files;"
            "CREATE TABLE uploaded_files (name TEXT PRIMARY KEY, owner INTEGER NOT NULL,"
            " private INTEGER NOT NULL DEFAULT 0, content_type TEXT NOT NULL, bytes BLOB NOT "
            "NULL)");
        store.run("INSERT INTO uploaded_files VALUES (?, 1001, 0, 'image/jpeg', ?)",
                  {name, sys::Value(sys::Data(jpeg.begin(), jpeg.end()))});
        // Gives the pages of the dropped table back. Otherwise the store would have free pages
        // inside it, and the move could go on in them without needing the disk.
        store.execute("VACUUM");
    }
    storage_.reserveBytes = 1024 * 1024;
    // Room for the reserve, for one step of the move and for 3 MB more, while the picture has 6
    // MB: the move can begin but must stop before it is through.
    const SmallDisk disk(folder_, folder_ / "demo.sqlite",
                         storage_.reserveBytes + StoredFiles::kStepRoomBytes + 3 * 1024 * 1024);
    // Counts the lines that say the move has stopped. The capture goes on over both starts, so
    // after the first there must be one and after the second two.
    const auto stops = [&] {
        const auto lines = log_->lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("moving stored files stopped");
        });
    };
    for (int run = 1; run <= 2; ++run) {
        // The second start meets the disk as the first left it. The move is tried again and has to
        // stop again without using what the sign-ins need.
        start();
        ASSERT_TRUE(sys::RunLoop::main().runUntil([&] { return stops() == run; }, 30))
            << (disk.mounted() ? "on a tmpfs" : "in a page limit");
        const std::string token = signIn("13800000001");
        EXPECT_FALSE(token.empty()) << run;
        EXPECT_EQ(get("/api/user/get_userinfo", {{"uid", "1001"}, {"token", token}}).errCode(),
                  kSuccess)
            << run;
        EXPECT_EQ(client().Get("/upload/" + name)->body, jpeg) << run;
    }
    EXPECT_TRUE(log_->contains(" KB kept for requests")) << "stopped for the reserve";
    // The service has files open on the small disk, so it must be gone before that object is
    // destroyed at the end of the test.
    service_.reset();
}

// A man's styles are what his style picker ticks (his "kid") and the tags his profile shows;
// both follow an edit. A goddess's styles are the men she likes and leave her tags alone.
TEST_F(ProfileEndpointsTest, AMansStylesAreHisTagsAndFollowHisEdits) {
    const std::string man = signIn("13800000002");
    // An edit without fields, to read his record: the ids of his styles, their names and his tags,
    // which show the same two styles.
    const Reply before = edit(man, {});
    EXPECT_EQ(before.data()["kid"].asString(), "3,4");
    EXPECT_EQ(before.data()["kindname"].asString(), "街头,复古");
    EXPECT_EQ(sys::Json::encode(before.data()["tags"]), R"(["街头","复古"])");

    const Reply edited = edit(man, {{"kid", "1,9"}});
    ASSERT_EQ(edited.errCode(), kSuccess) << edited.body;
    EXPECT_EQ(sys::Json::encode(edited.data()["tags"]), R"(["简约","休闲"])");
    const Reply profile = get("/api/user/boyshow_new", {{"uid", "1002"}, {"token", man}});
    EXPECT_EQ(sys::Json::encode(profile.data()["tags"]), R"(["简约","休闲"])");

    const std::string goddess = signIn("13900000001");
    // Her styles change with the edit, and her tags stay as they were, because for a goddess the
    // two mean different things.
    const Reply hers = edit(goddess, {{"kid", "12"}});
    EXPECT_EQ(hers.data()["kindname"].asString(), "文艺青年");
    EXPECT_EQ(sys::Json::encode(hers.data()["tags"]), R"(["日系","甜美"])");
}

// The service also plays the part of the WeChat server: it hands out the grant and answers for the
// user behind it. A sign-in is then checked against that grant, so the union id in the form is
// never taken on its own word.
TEST_F(ProfileEndpointsTest, WeChatSignInKeepsOneAccountPerUnionIdAndNeedsWeChatsGrant) {
    const auto grant = replyOf(client().Get("/sns/oauth2/access_token?appid=wx1&code=c"));
    const std::string accessToken = grant.json["access_token"].asString();
    const std::string openid = grant.json["openid"].asString();
    EXPECT_EQ(openid, "demo-wechat-openid");
    const auto profile =
        replyOf(client().Get("/sns/userinfo?access_token=" + accessToken + "&openid=" + openid));
    EXPECT_EQ(profile.json["unionid"].asString(), "demo-wechat-unionid");
    EXPECT_EQ(replyOf(client().Get("/sns/userinfo?access_token=t&openid=" + openid))
                  .json["errcode"]
                  .asInt(),
              40001)
        << "WeChat knows its own tokens";

    // The client signs the WeChat fields, then the engine signs everything again, the grant
    // included.
    const auto signIn = [&](const Params& fields, const Params& grantFields) {
        // What is signed and what is sent are put together separately, since one is sorted by key
        // and the other a list, but they must hold the same fields. The grant belongs to both, so
        // it cannot be exchanged after signing.
        RequestSignature::Plain plain(fields.begin(), fields.end());
        plain.insert(grantFields.begin(), grantFields.end());
        plain.emplace("device_os", "ios");
        Params sent = fields;
        sent.insert(sent.end(), grantFields.begin(), grantFields.end());
        sent.emplace_back("device_os", "ios");
        // The five fields named here are signed first by the login screen, even if some were not
        // given; the second signature is over everything with the first one included.
        const auto s = RequestSignature(kServiceSalt)
                           .signTwice(plain, {"avatar", "unionid", "province", "city", "nickname"});
        sent.emplace_back("s", s.value_or(""));
        return post("/api/user/weixin_login", sent, /*sign=*/false);
    };
    const Params wechat{{"avatar", "pic/avatar/wechat_WX.png"},
                        {"unionid", "demo-wechat-unionid"},
                        {"city", "深圳"},
                        {"nickname", "微信用户"}};
    const Params granted{{"access_token", accessToken}, {"openid", openid}};
    const Reply first = signIn(wechat, granted);
    ASSERT_EQ(first.errCode(), kSuccess) << first.body;
    EXPECT_EQ(first.data()["isFirst"].asString(), "1");
    EXPECT_EQ(first.data()["nickname"].asString(), "微信用户");
    EXPECT_EQ(first.data()["avatar"].asString(), service_->baseUrl() + "/pic/avatar/wechat_WX.png");
    EXPECT_EQ(first.data()["token"].asString().size(), 32u);
    const Reply again = signIn(wechat, granted);
    EXPECT_EQ(again.data()["uid"], first.data()["uid"]);
    // The form names no union id at all and still finds the same account, because the id is taken
    // from what the grant says.
    EXPECT_EQ(signIn({{"nickname", "无名"}}, granted).data()["uid"], first.data()["uid"])
        << "the union id is WeChat's, not the caller's";
    EXPECT_TRUE(log_->contains("POST /api/user/weixin_login -> 200 (signature ok, signed twice)"));

    // A union id alone, or with a grant that is not WeChat's, signs nobody in.
    Params otherUnion = wechat;
    // Entry 1 is the union id. The grant is a good one but belongs to another id than the form now
    // claims, and that must not sign anybody in.
    otherUnion[1].second = "u-1";
    const struct {
        const char* what;
        Params fields;
        Params grant;
    } refused[] = {
        {"no grant", wechat, {}},
        {"a made-up token", wechat, {{"access_token", "1999999999.abc"}, {"openid", openid}}},
        {"another openid", wechat, {{"access_token", accessToken}, {"openid", "o-2"}}},
        {"another union id", otherUnion, granted},
    };
    for (const auto& c : refused) {
        const Reply reply = signIn(c.fields, c.grant);
        EXPECT_EQ(reply.errCode(), kBadRequest) << c.what << ": " << reply.body;
        EXPECT_TRUE(reply.data()["token"].isNone()) << c.what;
    }
    // The grant was good at the start of the test and is refused now, a little over two hours
    // later.
    now_ += 7201;
    EXPECT_EQ(signIn(wechat, granted).errCode(), kBadRequest) << "an expired grant";
}

// A payment and a sign-in are on disk before they are answered: the store's log is synced at
// their commit, where a commit reached the disk only with the log's next sync, and a power cut
// could take a payment or a sign-in already answered. Other writes wait for that sync, at no
// cost of their own.
TEST_F(DemoServiceTest, PaymentsAndSignInsAreOnDiskBeforeTheyAreAnswered) {
    service_.reset();
    {
        // Stands only while the service starts, which is when its writing connection is opened and
        // takes the counting layer. The store opened just below is SQLite's own again, so the
        // test's own syncs do not count.
        const CountedLogSyncs counted;
        start();
    }
    {
        Store store(folder_ / "demo.sqlite");
        // Empties the log into the store, so that its state is known. The first commit afterwards
        // syncs the head of the log in any case and would look like a durable write; a code
        // request is sent to take that one.
        ASSERT_TRUE(store.checkpoint());
    }
    // A log that starts again has its head synced at its first commit.
    ASSERT_EQ(askForCode("13800000001").errCode(), kSuccess);
    // True when the log was synced at least once while the request was answered. How often does
    // not matter, only whether the answer waited for the disk.
    const auto syncsTheLog = [&](const char* what, const std::function<Reply()>& request) {
        const int before = CountedLogSyncs::count();
        const Reply reply = request();
        EXPECT_EQ(reply.errCode(), kSuccess) << what << ": " << reply.body;
        return CountedLogSyncs::count() > before;
    };
    std::string man;
    EXPECT_TRUE(syncsTheLog("a sign-in", [&] {
        const Reply login = post("/api/user/mobile_login",
                                 {{"mobile", "13800000001"}, {"code", loggedCode("13800000001")}});
        man = login.data()["token"].asString();
        return login;
    }));
    // The one case that must not sync: a report is worth less than the time a sync takes. It also
    // shows that the counter does not rise by itself.
    EXPECT_FALSE(syncsTheLog("a purchase report", [&] {
        return post("/api/goods/tbcount", {{"token", man}, {"gid", "30003"}, {"tb_oid", "D1"}});
    }));
    EXPECT_TRUE(syncsTheLog("a payment from the balance", [&] {
        return get("/callback/pay/pay_lists", {{"token", man},
                                               {"uid", "2001"},
                                               {"price", "5"},
                                               {"type", "3"},
                                               {"nonce", "durable-1"}});
    }));
    std::string prepay;
    EXPECT_TRUE(syncsTheLog("an order by WeChat", [&] {
        const Reply order = get("/callback/pay/pay_lists", {{"token", man},
                                                            {"uid", "2001"},
                                                            {"price", "5"},
                                                            {"type", "2"},
                                                            {"nonce", "durable-2"}});
        prepay = order.data()["wx_str"]["prepayid"].asString();
        return order;
    }));
    EXPECT_TRUE(syncsTheLog("the provider's word that it was paid", [&] {
        // The provider's notice names the order by its prepay id and is signed with the pay key.
        // It needs no session, so it is posted as it is, without the client's signature.
        sys::PaymentNotice::Fields fields{{"channel", "wechat"}, {"trade_ref", prepay}};
        fields["sign"] = sys::PaymentNotice::sign(kPayKey, fields);
        return post("/callback/pay/notify", Params(fields.begin(), fields.end()), false);
    }));
}

// The order first stands at "-1", unpaid, and stays there through notices that are wrong in one
// way each. Only a notice with the right key, the right channel and, where it names one, the right
// amount turns it to "0", paid.
TEST_F(DemoServiceTest, ARedPacketByWeChatOrAlipayIsPaidOnlyWhenTheProviderReportsIt) {
    const std::string man = signIn("13800000001");
    const auto payType = get("/callback/pay/pay_type", {{"token", man}}).data();
    EXPECT_EQ(payType["wx_status"].asString() + payType["alipay_status"].asString(), "11");
    // 500 yuan are more than the man has. That is no obstacle, because these orders are paid
    // outside; at the end his balance must be what it was.
    const auto order = [&](const std::string& type, const std::string& nonce) {
        return get(
            "/callback/pay/pay_lists",
            {{"token", man}, {"uid", "2001"}, {"price", "500"}, {"type", type}, {"nonce", nonce}});
    };
    const auto status = [&](const std::string& id) {
        return get("/callback/pay/get_order", {{"token", man}, {"order_id", id}})
            .data()["status"]
            .asString();
    };
    // The provider's notification, signed as its kit signs it.
    const auto notify = [&](sys::PaymentNotice::Fields fields, const std::string& key) {
        fields["sign"] = sys::PaymentNotice::sign(key, fields);
        return post("/callback/pay/notify", Params(fields.begin(), fields.end()), /*sign=*/false);
    };
    const Reply wechat = order("2", "w1");
    ASSERT_EQ(wechat.errCode(), kSuccess) << wechat.body << " (more than the balance: no matter)";
    const std::string id = wechat.data()["order_id"].asString();
    const std::string prepay = wechat.data()["wx_str"]["prepayid"].asString();
    EXPECT_TRUE(wechat.data()["wx_str"]["timestamp"].isNumber());
    EXPECT_EQ(status(id), "-1") << "unpaid until the provider says so";

    const struct {
        const char* what;
        sys::PaymentNotice::Fields fields;
        const char* key;
        std::int64_t code;
    } refused[] = {
        {"another key", {{"channel", "wechat"}, {"trade_ref", prepay}}, "guess", kBadSignature},
        {"no signature", {{"channel", "wechat"}, {"trade_ref", prepay}}, "", kBadSignature},
        {"another channel", {{"channel", "alipay"}, {"trade_ref", id}}, kPayKey, kNotFound},
        {"no such order", {{"channel", "wechat"}, {"trade_ref", "wxRP999"}}, kPayKey, kNotFound},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(notify(c.fields, c.key).errCode(), c.code) << c.what;
        EXPECT_EQ(status(id), "-1") << c.what;
    }
    EXPECT_EQ(notify({{"channel", "wechat"}, {"trade_ref", prepay}}, kPayKey).errCode(), kSuccess);
    EXPECT_EQ(status(id), "0") << "paid";
    EXPECT_TRUE(log_->contains("red packet " + id + " paid by WeChat"));

    const Reply alipay = order("1", "a1");
    // The order id has to be in the text handed to the payment kit, since the provider's notice
    // comes back with it.
    const std::string alipayId = alipay.data()["order_id"].asString();
    EXPECT_NE(alipay.data()["ali_str"].asString().find("out_trade_no=\"" + alipayId),
              std::string::npos);
    // The notice is properly signed and names an existing order, but 5 yuan were paid and not 500.
    // It is refused, and the order stays unpaid until the notice with the full amount.
    EXPECT_EQ(
        notify({{"channel", "alipay"}, {"trade_ref", alipayId}, {"total_fee", "5.0"}}, kPayKey)
            .errCode(),
        kBadRequest)
        << "another amount than ordered";
    EXPECT_EQ(status(alipayId), "-1");
    EXPECT_EQ(
        notify({{"channel", "alipay"}, {"trade_ref", alipayId}, {"total_fee", "500.0"}}, kPayKey)
            .errCode(),
        kSuccess);
    EXPECT_EQ(status(alipayId), "0");

    EXPECT_EQ(order("9", "x1").errCode(), kBadRequest);
    EXPECT_EQ(get("/callback/pay/pay_type", {{"token", man}}).data()["unused_num"].asString(),
              payType["unused_num"].asString())
        << "the balance is spared";
}

// Amounts come as text and must be plain decimal numbers with at most two places, from 1 to
// 100,000 yuan. What a lenient number reader would let through is refused, for each of the three
// ways to pay, and the balance is compared at the end.
TEST_F(DemoServiceTest, RedPacketAmountsAreChargedExactlyOrRefused) {
    const std::string man = signIn("13800000001");
    const auto balance = [&] {
        return get("/callback/pay/pay_type", {{"token", man}}).data()["unused_num"].asString();
    };
    int nonce = 0;
    const auto pay = [&](const std::string& price, const std::string& type,
                         const std::string& receiver = "2001") {
        return get("/callback/pay/pay_lists", {{"token", man},
                                               {"uid", receiver},
                                               {"price", price},
                                               {"type", type},
                                               {"nonce", "n" + std::to_string(++nonce)}});
    };
    const std::string before = balance();
    ASSERT_EQ(before, "184.6") << "the seeded packets spent 15.4";
    // A number of four hundred digits, far beyond what any number type holds. It is refused like
    // the others and even gets the message about the upper limit.
    const std::string nines(400, '9');
    for (const char* type : {"3", "2", "1"}) {
        // Among them hexadecimal, an exponent, infinity, a sign, a space in front and a point with
        // nothing after it. Each would be read as some number by the usual conversion functions.
        for (const std::string& price :
             {std::string("0x10"), std::string("10abc"), std::string("1e2"), std::string("inf"),
              std::string("1e309"), std::string("-1"), std::string("0"), std::string("0.001"),
              std::string(" 5"), std::string("+5"), std::string("5."), nines}) {
            const Reply refused = pay(price, type);
            EXPECT_EQ(refused.errCode(), kBadRequest) << price << " by " << type << refused.body;
            EXPECT_FALSE(refused.errMsg().empty()) << price;
        }
        EXPECT_EQ(pay("0.99", type).errMsg(), "红包金额不能低于1元哦") << type;
        // Past the limit the refusal names it (the app lets him type any amount).
        for (const std::string& price : {std::string("100000.01"), std::string("200000"), nines}) {
            EXPECT_EQ(pay(price, type).errMsg(), "红包金额不能超过100000元") << price;
        }
        // The receiver's id has to be written exactly as the service writes it: no zero, sign or
        // space around it. The last one is the man himself.
        for (const char* receiver : {"01002", "+2001", " 2001", "2001 ", "1001"}) {
            EXPECT_EQ(pay("5", type, receiver).errCode(), kBadRequest)
                << receiver << " by " << type;
        }
    }
    EXPECT_EQ(balance(), before) << "nothing refused was charged";

    const Reply paid = pay("3.96", "3");
    ASSERT_EQ(paid.errCode(), kSuccess) << paid.body;
    // 184.6 less 3.96 is 180.64, with no cent lost to rounding. Ten points go with each yuan, and
    // the 39.6 for this packet are cut to 39.
    EXPECT_EQ(balance(), "180.64") << "exactly what was asked";
    const Reply order = get("/callback/pay/get_order",
                            {{"token", man}, {"order_id", paid.data()["order_id"].asString()}});
    EXPECT_EQ(order.data()["price"].asString(), "3.96");
    EXPECT_EQ(order.data()["point"].asString(), "39");
    // One cent below the limit and far more than his balance, which does not matter when the
    // provider is to be paid. The amount comes back just as it was asked for.
    const Reply ordered = pay("99999.99", "2");
    ASSERT_EQ(ordered.errCode(), kSuccess) << ordered.body;
    EXPECT_EQ(get("/callback/pay/get_order",
                  {{"token", man}, {"order_id", ordered.data()["order_id"].asString()}})
                  .data()["price"]
                  .asString(),
              "99999.99");
    EXPECT_EQ(pay("5", "3", "1002").errMsg(), "只能给女神发红包") << "a man pays goddesses";
    const Reply fromGoddess = get("/callback/pay/pay_lists", {{"token", signIn("13900000002")},
                                                              {"uid", "2001"},
                                                              {"price", "5"},
                                                              {"type", "3"},
                                                              {"nonce", "g1"}});
    EXPECT_EQ(fromGoddess.errMsg(), "只有男士可以发红包");
}

// The life of a red packet from the balance, by its status: "0" paid, "1" reported sent, "2"
// opened. Each step belongs to one of the two: he reports, she opens. Anyone else is told that
// there is no such packet.
TEST_F(DemoServiceTest, ARedPacketIsPaidSentLookedAtAndOpenedByItsTwoUsersOnly) {
    const std::string man = signIn("13800000001");
    const std::string goddess = signIn("13900000001");
    const std::string other = signIn("13900000002");
    EXPECT_EQ(get("/callback/pay/pay_type", {{"token", man}}).data()["unused_status"].asString(),
              "1");
    EXPECT_EQ(
        get("/callback/pay/pay_lists",
            {{"token", man}, {"uid", "2001"}, {"price", "0.5"}, {"type", "3"}, {"nonce", "n0"}})
            .errCode(),
        kBadRequest);
    const Reply paid = get("/callback/pay/pay_lists", {{"token", man},
                                                       {"uid", "2001"},
                                                       {"price", "5.0"},
                                                       {"msg", "买杯奶茶"},
                                                       {"type", "3"},
                                                       {"nonce", "n1"}});
    ASSERT_EQ(paid.errCode(), kSuccess) << paid.body;
    const std::string order = paid.data()["order_id"].asString();
    ASSERT_FALSE(order.empty());
    const auto status = [&](const std::string& token) {
        return get("/callback/pay/get_order", {{"token", token}, {"order_id", order}});
    };
    EXPECT_EQ(status(man).data()["status"].asString(), "0") << "paid, not sent yet";
    EXPECT_EQ(
        get("/callback/pay/send_success", {{"token", goddess}, {"order_id", order}}).errCode(),
        kNotFound)
        << "only its sender reports it";
    EXPECT_EQ(get("/callback/pay/send_success", {{"token", man}, {"order_id", order}}).errCode(),
              kSuccess);
    const Reply waiting = status(goddess);
    EXPECT_EQ(waiting.data()["status"].asString(), "1");
    EXPECT_EQ(waiting.data()["nickname"].asString(), "林默") << "the sender at the top level";
    EXPECT_EQ(waiting.data()["price"].asString(), "5.0");
    EXPECT_EQ(waiting.data()["point"].asString(), "50");
    EXPECT_EQ(waiting.data()["msg"].asString(), "买杯奶茶");
    const std::string link = waiting.data()["link"].asString();
    // The link is a full address; the path from "/show/" on is fetched to see that the page the
    // app would open really exists.
    const auto points = client().Get(link.substr(link.find("/show/")));
    ASSERT_TRUE(points);
    EXPECT_EQ(points->status, 200) << "the page about points: " << link;
    EXPECT_EQ(status(other).errCode(), kNotFound) << "nobody else sees it";
    EXPECT_EQ(get("/callback/pay/accept_order", {{"token", man}, {"order_id", order}}).errCode(),
              kNotFound);
    EXPECT_EQ(
        get("/callback/pay/accept_order", {{"token", goddess}, {"order_id", order}}).errCode(),
        kSuccess);
    // The man sees the status change as well, so his chat can show that she has opened it.
    EXPECT_EQ(status(man).data()["status"].asString(), "2");
    EXPECT_EQ(
        get("/callback/pay/accept_order", {{"token", goddess}, {"order_id", order}}).errCode(),
        kBadRequest)
        << "opened once";
    // A packet of the seeds stands at "1", so the app has one to open without a payment being made
    // first.
    EXPECT_EQ(get("/callback/pay/get_order", {{"token", goddess}, {"order_id", "RP1"}})
                  .data()["status"]
                  .asString(),
              "1")
        << "the seeded red packet waits for her";
}

// A red packet opens only once it is paid and its message reported sent: before that the
// goddess hears it is not there for her yet, never that she already opened it; an unpaid one
// cannot be reported sent.
TEST_F(DemoServiceTest, ARedPacketOpensOnlyOncePaidAndSent) {
    const std::string man = signIn("13800000001");
    const std::string goddess = signIn("13900000001");
    // Type "2" leaves the order with the provider and unpaid, type "3" takes it from the balance
    // at once. The two packets below thus begin in different states.
    const auto order = [&](const char* type, const char* nonce) {
        const Reply paid = get(
            "/callback/pay/pay_lists",
            {{"token", man}, {"uid", "2001"}, {"price", "5"}, {"type", type}, {"nonce", nonce}});
        EXPECT_EQ(paid.errCode(), kSuccess) << paid.body;
        return paid.data()["order_id"].asString();
    };
    const auto open = [&](const std::string& id) {
        return get("/callback/pay/accept_order", {{"token", goddess}, {"order_id", id}});
    };
    const auto sent = [&](const std::string& id) {
        return get("/callback/pay/send_success", {{"token", man}, {"order_id", id}});
    };
    const auto status = [&](const std::string& id) {
        return get("/callback/pay/get_order", {{"token", man}, {"order_id", id}})
            .data()["status"]
            .asString();
    };

    const std::string unpaid = order("2", "wechat-1");
    const std::string paid = order("3", "balance-1");
    struct Case {
        const char* what;
        const std::string& order;
        const char* message;
    };
    // Before a packet is ready she hears which of the two reasons it is, each with its own
    // message. The report that it was sent is refused for the unpaid one and must not change its
    // status.
    for (const Case& c : {Case{"unpaid", unpaid, "红包尚未支付"},
                          Case{"paid, not sent", paid, "红包暂时不能领取"}}) {
        const Reply refused = open(c.order);
        EXPECT_EQ(refused.errCode(), kBadRequest) << c.what;
        EXPECT_EQ(refused.errMsg(), c.message) << c.what;
    }
    const Reply unpaidSent = sent(unpaid);
    EXPECT_EQ(unpaidSent.errCode(), kBadRequest) << unpaidSent.body;
    EXPECT_EQ(unpaidSent.errMsg(), "红包尚未支付");
    EXPECT_EQ(status(unpaid), "-1") << "still unpaid";
    EXPECT_EQ(open(unpaid).errMsg(), "红包尚未支付");

    ASSERT_EQ(sent(paid).errCode(), kSuccess);
    // The app may report twice, for instance when the first answer was lost. The second report is
    // accepted and does not set the packet back.
    EXPECT_EQ(sent(paid).errCode(), kSuccess) << "a report again changes nothing";
    EXPECT_EQ(open(paid).errCode(), kSuccess);
    EXPECT_EQ(status(paid), "2");
    EXPECT_EQ(open(paid).errMsg(), "红包已领取");
}

// A nonce makes a payment safe to send again: the same one gets the first answer, word for word,
// and no money moves. Without a nonce a payment is refused, as a repeat could not be told from a
// second one.
TEST_F(DemoServiceTest, APaymentIsMadeOncePerNonceAndNeverToOneself) {
    const std::string man = signIn("13800000001");
    const auto balance = [&] {
        return get("/callback/pay/pay_type", {{"token", man}}).data()["unused_num"].asString();
    };
    const auto pay = [&](const std::string& nonce, const std::string& receiver = "2001") {
        Params params{{"token", man}, {"uid", receiver}, {"price", "5.0"}, {"type", "3"}};
        // The empty nonce is left out of the request altogether, which is the case of an app that
        // sends none.
        if (!nonce.empty()) params.emplace_back("nonce", nonce);
        return get("/callback/pay/pay_lists", params);
    };
    const std::string before = balance();
    const Reply first = pay("a1b2c3");
    ASSERT_EQ(first.errCode(), kSuccess) << first.body;
    for (int replay = 0; replay < 4; ++replay) {
        const Reply again = pay("a1b2c3");
        // The whole text is compared, order id included. An answer made anew would have another id
        // even if it looked successful.
        EXPECT_EQ(again.body, first.body) << "the first payment's reply, not a second payment";
    }
    EXPECT_TRUE(
        log_->contains("GET /callback/pay/pay_lists -> 200 (signature ok; user 1001, "
                       "replayed)"));
    const std::string after = balance();
    EXPECT_EQ(std::stod(before) - std::stod(after), 5.0) << "debited once";

    const Reply second = pay("d4e5f6");
    ASSERT_EQ(second.errCode(), kSuccess);
    EXPECT_NE(second.data()["order_id"].asString(), first.data()["order_id"].asString());

    EXPECT_EQ(pay("").errMsg(), "缺少参数: nonce");
    const Reply self = pay("g7h8", "1001");
    EXPECT_EQ(self.errCode(), kBadRequest);
    EXPECT_EQ(self.errMsg(), "不能给自己发红包");

    // Another user's same nonce is another payment; a week later the nonce is forgotten.
    const std::string other = signIn("13800000002");
    const Reply theirs = get(
        "/callback/pay/pay_lists",
        {{"token", other}, {"uid", "2001"}, {"price", "1"}, {"type", "3"}, {"nonce", "a1b2c3"}});
    EXPECT_NE(theirs.data()["order_id"].asString(), first.data()["order_id"].asString());
    // Exactly a week later the nonce no longer counts, and the same request is a new payment. The
    // session is still good, as it lasts thirty days.
    now_ += RequestNonces::kPaymentKeptSeconds;
    EXPECT_NE(pay("a1b2c3").data()["order_id"].asString(), first.data()["order_id"].asString());
}

// A nonce replays its first reply only to the same caller sending the same request, and the
// replies kept for replays hold no secret: a sign-in's nonce, sent again by anyone with any
// code, answered the stored session token and IM password.
TEST_F(DemoServiceTest, ANonceReplaysOnlyTheSameRequestAndKeepsNoSecret) {
    askForCode("13800000001");
    const std::string code = loggedCode("13800000001");
    // The same nonce with a code of the caller's choice. Both later tries must fail: a wrong code,
    // and the right one, which has been used up by the first sign-in.
    const auto signIn = [&](const std::string& withCode) {
        return post("/api/user/mobile_login",
                    {{"mobile", "13800000001"}, {"code", withCode}, {"nonce", "n1"}});
    };
    const Reply first = signIn(code);
    ASSERT_EQ(first.errCode(), kSuccess) << first.body;
    const std::string token = first.data()["token"].asString();
    const std::string imPassword = first.data()["im_password"].asString();
    ASSERT_FALSE(token.empty());
    for (const std::string& again : {std::string(code == "000000" ? "111111" : "000000"), code}) {
        const Reply replay = signIn(again);
        EXPECT_NE(replay.errCode(), kSuccess) << again << ": " << replay.body;
        EXPECT_EQ(replay.body.find(token), std::string::npos) << again;
        EXPECT_EQ(replay.body.find(imPassword), std::string::npos) << again;
    }
    // Looks into the kept answers themselves for the token and the password. Not sending them out
    // again is not enough if they stand in the store.
    EXPECT_EQ(
        stored("SELECT COUNT(*) AS n FROM request_nonces WHERE instr(reply, ?) OR instr(reply, ?)",
               {token, imPassword}),
        0);

    const auto pay = [&](const std::string& price) {
        return get(
            "/callback/pay/pay_lists",
            {{"token", token}, {"uid", "2001"}, {"price", price}, {"type", "3"}, {"nonce", "p1"}});
    };
    const auto balance = [&] {
        return std::stod(
            get("/callback/pay/pay_type", {{"token", token}}).data()["unused_num"].asString());
    };
    const double before = balance();
    const Reply paid = pay("5");
    ASSERT_EQ(paid.errCode(), kSuccess) << paid.body;
    EXPECT_EQ(pay("5").body, paid.body) << "the same payment again";
    // The nonce is known but the amount is another one. It is neither a repeat nor a new payment,
    // so it is refused as a wrong nonce, and the balance moves for the first payment only.
    const Reply other = pay("50");
    EXPECT_EQ(other.errCode(), kBadRequest) << other.body;
    EXPECT_EQ(other.errMsg(), "参数错误: nonce");
    EXPECT_EQ(before - balance(), 5.0) << "paid once";
}

// A user keeps his newest twenty sign-ins; signing in again signs the oldest out.
TEST_F(DemoServiceTest, AUserKeepsHisNewestTwentySignIns) {
    std::vector<std::string> tokens;
    for (int i = 0; i < 21; ++i) {
        // After every five sign-ins the clock moves an hour, as a number gets no more codes than
        // that. For 21 sign-ins this happens four times, so no session comes near its age limit.
        if (i > 0 && i % 5 == 0) now_ += 3600;  // past the hour's sign-in codes of one number
        tokens.push_back(signIn("13800000002"));
        ASSERT_FALSE(tokens.back().empty()) << i;
    }
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM sessions WHERE uid = 1002"), 20);
    const auto signedIn = [&](const std::string& token) {
        return get("/api/tools/call_appstate", {{"token", token}, {"type", "online"}}).errCode();
    };
    // The oldest of the 21 is gone and the other twenty still work. Each is tried in turn, since a
    // count of twenty rows does not say which ones they are.
    EXPECT_EQ(signedIn(tokens.front()), kLoginExpired) << "the oldest is signed out";
    for (std::size_t i = 1; i < tokens.size(); ++i) EXPECT_EQ(signedIn(tokens[i]), kSuccess) << i;
    signIn("13800000003");
    EXPECT_EQ(signedIn(tokens[1]), kSuccess) << "another user's sign-in counts for him";
}

// A caller's newest thousand replies to requests with a nonce are kept for their replays; an
// older one is forgotten, so fresh nonces cannot pile up within the day.
TEST_F(DemoServiceTest, ACallerKeepsTheRepliesOfItsNewestThousandNonces) {
    const std::string man = signIn("13800000002");
    const auto report = [&](int nonce) {
        return get("/api/tools/call_appstate",
                   {{"token", man}, {"type", "online"}, {"nonce", "n" + std::to_string(nonce)}});
    };
    // Sends n0 to n1004. A thousand are kept, so n0 to n4 have gone, and n4 is the newest of those
    // that were let go.
    for (int nonce = 0; nonce < 1005; ++nonce) ASSERT_EQ(report(nonce).errCode(), kSuccess);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM request_nonces WHERE caller = '1002'"), 1000);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM request_nonces WHERE nonce = 'n4'"), 0);
    // A new capture begins, so that the line about a replay can come only from the request that
    // follows.
    log_.emplace();
    EXPECT_EQ(report(1004).errCode(), kSuccess);
    EXPECT_TRUE(log_->contains("user 1002, replayed")) << "the newest is still replayed";
    // The answer to n4 has been forgotten, so the request is carried out once more and its answer
    // kept again, this time as the newest.
    EXPECT_EQ(report(4).errCode(), kSuccess);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM request_nonces WHERE nonce = 'n4'"), 1)
        << "a forgotten nonce is a new request";
}

// A payment's nonce is kept a week, however many other requests with nonces come after it: its
// replay is answered with its first reply and charges nothing again, also after the service
// starts again, and also when it comes two days later (a client re-sends for that long).
TEST_F(DemoServiceTest, APaymentsNonceOutlastsAnyNumberOfOtherNonces) {
    const std::string man = signIn("13800000002");
    const auto pay = [&] {
        return get(
            "/callback/pay/pay_lists",
            {{"token", man}, {"uid", "2001"}, {"price", "4"}, {"type", "3"}, {"nonce", "p1"}});
    };
    const auto balance = [&] {
        return get("/callback/pay/pay_type", {{"token", man}}).data()["unused_num"].asString();
    };
    const Reply paid = pay();
    ASSERT_EQ(paid.errCode(), kSuccess) << paid.body;
    // The man starts with 200 yuan, so one payment of 4 leaves 196.0. The same figure is expected
    // after each repeat.
    ASSERT_EQ(balance(), "196.0");
    // More nonces than are kept for ordinary requests, sent by the same man. If payments were kept
    // in the same count, his would have been pushed out by now.
    for (int nonce = 0; nonce < 1005; ++nonce) {
        ASSERT_EQ(get("/api/tools/call_appstate",
                      {{"token", man}, {"type", "online"}, {"nonce", "n" + std::to_string(nonce)}})
                      .errCode(),
                  kSuccess);
    }
    start();  // the service starts again
    const Reply replayed = pay();
    EXPECT_EQ(replayed.body, paid.body);
    EXPECT_EQ(balance(), "196.0") << "charged once";
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM red_packets WHERE sender = 1002"), 1);
    // Two of the ordinary keeping times and an hour, so the rule for ordinary requests would have
    // let the nonce go in any case.
    now_ += 2 * RequestNonces::kKeptSeconds + 3600;
    EXPECT_EQ(pay().body, paid.body) << "still known past the client's two days";
    EXPECT_EQ(balance(), "196.0") << "charged once";
    // Now a whole week more has passed since the last repeat. The payment is forgotten, and the
    // request pays again.
    now_ += RequestNonces::kPaymentKeptSeconds;
    EXPECT_NE(pay().body, paid.body) << "a week later the nonce is forgotten";
}

// A payment is its nonce and what it pays: sent again by an app updated since (the versions of
// the app and the system the engine adds to every request have changed), it is the same
// payment. Asked for by its nonce alone, it is answered while the service knows the nonce, and
// nothing is ever paid for that question: a nonce the service does not know, never met or
// forgotten after its week, is refused.
TEST_F(DemoServiceTest, APaymentSentAgainAfterAnUpdateIsTheSamePayment) {
    const std::string man = signIn("13800000002");
    // The version stands in for both version fields, so one argument makes the request come from
    // an older or a newer app. With replayOnly it becomes a question about the nonce and not a
    // payment.
    const auto pay = [&](const char* version, const char* price, const char* nonce,
                         bool replayOnly) {
        Params params{{"token", man},       {"uid", "2001"},     {"price", price},
                      {"type", "3"},        {"nonce", nonce},    {"device_os", "ios"},
                      {"version", version}, {"sys_ver", version}};
        if (replayOnly) params.emplace_back(RequestNonces::kReplayOnlyKey, "1");
        return get("/callback/pay/pay_lists", params);
    };
    // Both the balance and the number of packets have to show a single payment. A second one
    // hidden in either of them would be found.
    const auto chargedOnce = [&] {
        return get("/callback/pay/pay_type", {{"token", man}}).data()["unused_num"].asString() ==
                   "196.0" &&
               stored("SELECT COUNT(*) AS n FROM red_packets WHERE sender = 1002") == 1;
    };
    const Reply paid = pay("1.0", "4", "p1", false);
    ASSERT_EQ(paid.errCode(), kSuccess) << paid.body;
    ASSERT_TRUE(chargedOnce());
    const struct {
        const char* name;
        const char* price;
        const char* nonce;
        bool replayOnly;
        std::int64_t errCode;
    } cases[] = {
        {"sent again", "4", "p1", false, kSuccess},
        {"asked for by its nonce", "4", "p1", true, kSuccess},
        {"another amount with its nonce", "5", "p1", false, kBadRequest},
        {"another amount asked for by its nonce", "5", "p1", true, kBadRequest},
        {"a nonce never met, asked for alone", "4", "p2", true, kNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply again = pay("2.0", c.price, c.nonce, c.replayOnly);
        EXPECT_EQ(again.errCode(), c.errCode) << again.body;
        if (c.errCode == kSuccess) {
            EXPECT_EQ(again.body, paid.body);
        }
        if (c.errCode == kNotFound) {
            EXPECT_EQ(again.errMsg(), "nonce不存在");
        }
        EXPECT_TRUE(chargedOnce());
    }
    now_ += RequestNonces::kPaymentKeptSeconds;
    // When the service has forgotten the nonce, the question is refused in the same way. An app
    // that asks like this can never cause a second payment by asking late.
    EXPECT_EQ(pay("2.0", "4", "p1", true).errCode(), kNotFound) << "forgotten after its week";
    EXPECT_TRUE(chargedOnce());
}

// A payment whose reply the earlier service kept (its digest of every parameter but "s" and
// "token", the versions of the app and the system included) is the same payment after the
// update, whatever versions send it again: as a payment and asked for by its nonce alone, it
// is answered with its first reply and charges nothing. It was refused ("参数错误: nonce"), and
// the app said 支付结果确认中 at every later tap for the service's week, though he was charged.
TEST_F(DemoServiceTest, APaymentTheEarlierServiceKeptIsTheSamePaymentAfterTheUpdate) {
    const std::string man = signIn("13800000002");
    const auto pay = [&](const char* version, bool replayOnly) {
        Params params{{"token", man},       {"uid", "2001"},     {"price", "4"},
                      {"type", "3"},        {"nonce", "p1"},     {"device_os", "ios"},
                      {"version", version}, {"sys_ver", version}};
        if (replayOnly) params.emplace_back(RequestNonces::kReplayOnlyKey, "1");
        return get("/callback/pay/pay_lists", params);
    };
    // True when the balance or the number of packets is not what a single payment leaves, so the
    // tests below expect false.
    const auto charged = [&] {
        return get("/callback/pay/pay_type", {{"token", man}}).data()["unused_num"].asString() !=
                   "196.0" ||
               stored("SELECT COUNT(*) AS n FROM red_packets WHERE sender = 1002") != 1;
    };
    const Reply paid = pay("1.0", false);
    ASSERT_EQ(paid.errCode(), kSuccess) << paid.body;
    service_.reset();
    {
        // Its row as the earlier service kept it: its table had no "request_form", and its
        // digest was of the request as it came with the versions of then.
        Store store(folder_ / "demo.sqlite");
        // Takes the newer column out of both tables if it is there, which brings them to the older
        // layout. The next start has to add it again and still understand the rows that were
        // written without it.
        for (const char* table : {"payment_nonces", "request_nonces"}) {
            const auto columns = store.columns(table);
            if (std::find(columns.begin(), columns.end(), "request_form") != columns.end()) {
                store.execute(std::string("ALTER TABLE ") + table + " DROP COLUMN request_form");
            }
        }
        // Puts the older kind of digest in place of the one the service has just written, so the
        // row looks in every respect as if the earlier service had made it.
        store.run("UPDATE payment_nonces SET request = ? WHERE nonce = 'p1'",
                  {"ab5cda655ef07514af33129d6d9e6fc96d86621b"});
    }
    start();
    ASSERT_FALSE(charged());
    const struct {
        const char* name;
        const char* version;
        bool replayOnly;
    } cases[] = {
        {"sent again by the app of then", "1.0", false},
        {"sent again by an updated app", "2.0", false},
        {"asked for by its nonce by an updated app", "2.0", true},
        {"asked for by its nonce by the app of then", "1.0", true},
    };
    for (const auto& c : cases) {
        // The version "1.0" matches what the digest was made of, and "2.0" does not. Both have to
        // be taken for the same payment, asked either way.
        const Reply again = pay(c.version, c.replayOnly);
        EXPECT_EQ(again.body, paid.body) << c.name;
        EXPECT_FALSE(charged()) << c.name;
    }
    // What the service keeps from now on is told apart by its parameters, as before.
    ASSERT_EQ(pay("2.0", false).errCode(), kSuccess);
    // A payment made now has the new kind of digest, and with it another amount under the same
    // nonce is refused. The leniency for old rows does not extend to new ones.
    const auto other = [&](const char* nonce, const char* price) {
        return get(
            "/callback/pay/pay_lists",
            {{"token", man}, {"uid", "2001"}, {"price", price}, {"type", "3"}, {"nonce", nonce}});
    };
    ASSERT_EQ(other("p2", "1").errCode(), kSuccess);
    EXPECT_EQ(other("p2", "2").errMsg(), "参数错误: nonce");
}

// ---- The goods catalogue's categories and filter.

std::vector<std::string> texts(const sys::Value& list, const char* key) {
    // Takes one field from each row, so a list can be compared in one line with what is expected,
    // order included.
    std::vector<std::string> values;
    for (std::size_t i = 0; i < list.count(); ++i) values.push_back(list.at(i)[key].asString());
    return values;
}

// The filter panel gets its options and a count from one route, a count for each change of the
// filter from a second, and the list from a third. The test checks that the count and the list
// agree for each set of filters.
TEST_F(DemoServiceTest, FilterOptionsAndCountsNarrowTheSeededGoods) {
    const std::string token = signIn("13900000001");
    const Reply tree = get("/api/search/sort_list", {{"token", token}});
    ASSERT_EQ(tree.errCode(), kSuccess) << tree.body;
    EXPECT_EQ(texts(tree.data(), "name"),
              (std::vector<std::string>{"上衣", "外套", "裤子", "鞋子", "配饰"}));

    const Reply options = post("/api/search/filter_lists",
                               {{"token", token}, {"tid", "101"}, {"bid", "1"}, {"uuid", "1001"}});
    ASSERT_EQ(options.errCode(), kSuccess) << options.body;
    const sys::Value& data = options.data();
    EXPECT_EQ(texts(data["brand_list"], "id"), (std::vector<std::string>{"1", "8", "13"}));
    EXPECT_EQ(texts(data["kind_list"], "name"), (std::vector<std::string>{"简约", "商务", "休闲"}));
    EXPECT_EQ(texts(data["attr_list"], "title"),
              (std::vector<std::string>{"颜色", "季节", "版型"}));
    EXPECT_EQ(data["attr_list"].at(0)["list"].count(), 3u);
    EXPECT_EQ(data["boy_info"]["height"].asString(), "180");
    EXPECT_EQ(data["boy_info"]["weight"].asString(), "72");
    // The request names a brand, but the count is the one for the whole category: three goods with
    // three brands between them. The options must stay complete, or the user could not choose
    // another brand.
    EXPECT_EQ(data["goods_num"].asString(), "3") << "the options carry no brand filter";
    EXPECT_TRUE(post("/api/search/filter_lists", {{"token", token}, {"tid", "1"}})
                    .data()["boy_info"]
                    .isNone());
    EXPECT_EQ(post("/api/search/filter_lists", {{"token", token}, {"tid", "1"}})
                  .data()["brand_list"]
                  .count(),
              12u)
        << "a first-level category holds its children's goods";

    struct Case {
        Params form;
        const char* count;
    };
    // Each row narrows the same category of three goods. Brands are alternatives, as "8,1" finds
    // both. Attributes must all be met: grey alone finds one, grey and winter none. Empty
    // measurements filter nothing.
    const Case cases[] = {
        {{}, "3"},
        {{{"minprice", "60"}, {"maxprice", "300"}}, "2"},
        {{{"minprice", "60"}, {"maxprice", "300"}, {"bid", "8,1"}}, "2"},
        {{{"minprice", "60"}, {"maxprice", "300"}, {"bid", "13"}}, "0"},
        {{{"attr", "灰色"}}, "1"},
        {{{"attr", "灰色,冬季"}}, "0"},
        {{{"kid", "5"}}, "1"},
        {{{"height", "188"}, {"weight", ""}}, "1"},
        {{{"height", ""}, {"weight", ""}}, "3"},
    };
    for (const Case& c : cases) {
        Params form = c.form;
        form.emplace_back("token", token);
        form.emplace_back("tid", "101");
        const Reply count = post("/api/search/filter_lists_num", form);
        ASSERT_EQ(count.errCode(), kSuccess) << count.body;
        EXPECT_EQ(count.data()["goods_num"].asString(), c.count) << c.form.size();
        // The list the confirmed filter asks for holds what the count counted.
        const Reply list = post("/api/search/listbysort_new", form);
        ASSERT_EQ(list.errCode(), kSuccess) << list.body;
        EXPECT_EQ(std::to_string(list.data()["list"].count()), c.count) << list.body;
    }
    EXPECT_EQ(post("/api/search/filter_lists_num", {{"token", "nobody"}, {"tid", "101"}}).errCode(),
              1);
}

// The goods lists, search, collections and purchase reports of the catalogue.
class GoodsListEndpointsTest : public DemoServiceTest {
protected:
    // The ids of the goods on the page a reply holds, in the order they are shown.
    std::vector<std::string> gidsOf(const Reply& reply) const {
        std::vector<std::string> gids;
        for (const sys::Value& goods : *reply.data()["list"].asArray())
            gids.push_back(goods["gid"].asString());
        return gids;
    }
};

// An empty category means all 72 goods, of which the first page holds ten, and the cursor "10"
// says where the next begins. With a price limit or a word every row is checked to see that it
// really matches.
TEST_F(GoodsListEndpointsTest, ListsPageByCategoryFilterAndWord) {
    const std::string token = signIn("13900000001");
    const Reply all =
        post("/api/search/listbysort_new", {{"tid", ""}, {"token", token}, {"nextpage", "0"}});
    ASSERT_EQ(all.errCode(), kSuccess) << all.body;
    EXPECT_EQ(gidsOf(all).size(), 10u);
    EXPECT_EQ(all.data()["nextpage"].asString(), "10");
    EXPECT_EQ(all.data()["msg"].asString(), "共找到72件商品");
    EXPECT_FALSE(all.data()["list"].at(0)["img"].asString().empty());

    const Reply shirts =
        post("/api/search/listbysort_new",
             {{"tid", "102"}, {"maxprice", "150"}, {"token", token}, {"nextpage", "0"}});
    ASSERT_EQ(shirts.errCode(), kSuccess) << shirts.body;
    for (const sys::Value& goods : *shirts.data()["list"].asArray()) {
        EXPECT_LE(std::stod(goods["price"].asString()), 150.0);
    }

    const Reply word = get("/api/search/listbywordprecision", {{"word", "衬衫"}, {"token", token}});
    ASSERT_EQ(word.errCode(), kSuccess) << word.body;
    ASSERT_FALSE(gidsOf(word).empty());
    for (const sys::Value& goods : *word.data()["list"].asArray()) {
        EXPECT_NE(goods["title"].asString().find("衬衫"), std::string::npos);
    }
    EXPECT_EQ(post("/api/search/listbysort_new", {{"tid", ""}}).errCode(), kLoginExpired);
}

// The words offered under the search field, before and while typing. Neither needs a sign-in, and
// a suggestion list starts with the word that was typed.
TEST_F(GoodsListEndpointsTest, HotWordsAndSuggestions) {
    const Reply hot = get("/api/search/hotwords", {});
    ASSERT_EQ(hot.errCode(), kSuccess) << hot.body;
    EXPECT_EQ(hot.data().at(0).asString(), "衬衫");
    const Reply some = get("/api/search/listbyword", {{"word", "卫衣"}});
    ASSERT_EQ(some.errCode(), kSuccess) << some.body;
    ASSERT_TRUE(some.data().isArray());
    EXPECT_EQ(some.data().at(0).asString(), "卫衣");
    EXPECT_GT(some.data().count(), 1u);
}

// A paid order the app reports joins the man's purchases and counts as a sale of the goddess
// it is credited to; the same order reported again counts once.
TEST_F(GoodsListEndpointsTest, AReportedPurchaseJoinsHisPurchasesAndHerSales) {
    const std::string man = signIn("13800000001");
    const std::string goddess = signIn("13900000001");
    const auto purchases = [&] {
        return get("/api/user/boy_buylist", {{"token", man}, {"nextpage", "0"}}).data()["list"];
    };
    const auto boughtCount = [&] {
        return get("/api/user/boy_info", {{"token", man}}).data()["buy_num"].asString();
    };
    // Her shop's row of her scene of 30002.
    const auto sold = [&] {
        // Looks for the row of one scene among those of her shop and gives its number of sales;
        // "none" when the row is not there, so that a failure says what happened.
        const sys::Value list = get("/api/goods/show", {{"token", goddess}}).data()["list"];
        for (const sys::Value& row : *list.asArray()) {
            if (row["sid"].asString() == "2") return row["sale_num"].asString();
        }
        return std::string("none");
    };
    ASSERT_EQ(purchases().count(), 3u);
    ASSERT_EQ(boughtCount(), "3");
    ASSERT_EQ(sold(), "3");
    // What the app sends when an order has been paid: the buyer by his token, the goddess it is
    // credited to, the goods and the order's number.
    const Params report{{"token", man},        {"uid", "2001"},   {"gid", "30002"},
                        {"tb_oid", "T1001"},   {"error_oid", ""}, {"type", "4"},
                        {"disdetailed_id", ""}};
    // The same report twice, as the app sends it when it did not hear back. Both are accepted, and
    // his list, his counter and her sales go up by one each.
    for (int times = 0; times < 2; ++times) {
        ASSERT_EQ(post("/api/goods/tbcount", report).errCode(), kSuccess);
    }
    const sys::Value list = purchases();
    ASSERT_EQ(list.count(), 4u) << "once, however often it is reported";
    EXPECT_EQ(list.at(0)["gid"].asString(), "30002") << "newest first";
    EXPECT_EQ(list.at(0)["nickname"].asString(), "苏小暖") << "with the goddess credited";
    EXPECT_EQ(boughtCount(), "4") << "his counter follows his list";
    EXPECT_EQ(sold(), "4");

    // A report without a paid order is kept as a report only.
    ASSERT_EQ(
        post("/api/goods/tbcount", {{"token", man}, {"gid", "30003"}, {"tb_oid", ""}}).errCode(),
        kSuccess);
    EXPECT_EQ(purchases().count(), 4u);
}

// The orders of a trade as the app joins them into a purchase report: `count` ids of 19 digits
// from `first` on.
std::string tradeOrders(int count, std::int64_t first) {
    std::string orders;
    // Each id is a one with eighteen zeros plus a running number, so it has nineteen digits
    // whatever the number: two from 0 on end in 0 and in 1. They are joined by commas without
    // spaces.
    for (std::int64_t id = first; id < first + count; ++id) {
        orders += (orders.empty() ? "" : ",") + std::to_string(1'000'000'000'000'000'000 + id);
    }
    return orders;
}

// A purchase report holds the orders of its trade, every one of them, paid and failed, as the
// app joins them: each value was capped at 200 characters, and a trade of eleven orders was
// refused for good ("内容过长"), though the app sends it again at every session.
TEST_F(GoodsListEndpointsTest, APurchaseReportHoldsEveryOrderOfItsTrade) {
    const std::string man = signIn("13800000001");
    const struct {
        const char* name;
        int paid;
        int failed;
        bool kept;
    } cases[] = {
        {"a trade of twelve orders", 12, 0, true},
        {"a hundred paid and a hundred failed", 100, 100, true},
        {"more orders than a report holds (a hundred of 20 digits)", 111, 0, false},
    };
    std::int64_t first = 0;
    for (const auto& c : cases) {
        const std::string paid = tradeOrders(c.paid, first);
        const std::string failed = tradeOrders(c.failed, first + c.paid);
        // Moves past the ids already used, so each case has a trade of its own. One that repeated
        // an earlier trade would be taken for a report sent again and would not add a purchase.
        first += c.paid + c.failed;
        const std::int64_t purchases = stored("SELECT COUNT(*) AS n FROM goods_purchases");
        const Reply reply = post("/api/goods/tbcount", {{"token", man},
                                                        {"uid", "2001"},
                                                        {"gid", "30002"},
                                                        {"tb_oid", paid},
                                                        {"error_oid", failed},
                                                        {"type", "4"},
                                                        {"disdetailed_id", ""},
                                                        {"device_os", "ios"},
                                                        {"version", "1.0.0"},
                                                        {"sys_ver", "8.1"}});
        // Looks for the report by both its lists, complete as they were sent. A list that was cut
        // short on the way into the store would not be found.
        const std::int64_t kept = stored(
            "SELECT COUNT(*) AS n FROM goods_reports WHERE json_extract(params, '$.tb_oid') = ?"
            " AND json_extract(params, '$.error_oid') = ?",
            {paid, failed});
        if (c.kept) {
            EXPECT_EQ(reply.errCode(), kSuccess) << c.name << ": " << reply.body;
            EXPECT_EQ(kept, 1) << c.name;
            EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_purchases"), purchases + 1)
                << c.name << ": among his purchases";
        } else {
            EXPECT_EQ(reply.errMsg(), "内容过长") << c.name;
            EXPECT_EQ(kept, 0) << c.name;
        }
    }
}

// A form posted from the loopback address `from`, a client of its own; its reply.
Reply postFrom(int port, const char* from, const std::string& path, const Params& params) {
    // The HTTP client does not choose its own address here, so the request is written by hand on a
    // socket bound to one. A test can then act as several signed-out buyers from one machine.
    const int fd = testing::connectToLoopback(port, from);
    if (fd < 0) return {};
    const std::string body = encoded(signedParams(params));
    const std::string request = "POST " + path +
                                " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string received;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // The reply, until the service closes the connection (ten seconds bound a hang).
        for (pollfd entry{fd, POLLIN, 0}; ::poll(&entry, 1, 10'000) == 1;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    Reply reply;
    const auto head = received.find("\r\n\r\n");
    // "HTTP/1.1 " is nine characters, so the status is the three that follow. Without a complete
    // head the Reply is returned empty, with status 0.
    if (!received.starts_with("HTTP/1.1 ") || head == std::string::npos) return reply;
    reply.status = std::stoi(received.substr(9, 3));
    reply.body = received.substr(head + 4);
    if (auto json = sys::Json::decode(reply.body)) reply.json = *json;
    return reply;
}

// A day's reports count what each buyer left: a signed-in user's reports the service kept, a
// signed-out buyer's by the address the reports come from (and everybody signed out together
// up to 1,000). A report refused counts nothing, and a purchase the app reports again (it sends
// a trade's report until it hears the service took it) is taken without counting again: those
// retries counted, and every buyer signed out shared one count, so one buyer's reports left
// the others' purchases refused for the day.
TEST_F(GoodsListEndpointsTest, EachBuyerHasADayOfReportsTheServiceKept) {
    const std::string man = signIn("13800000002");
    const auto report = [&](const std::string& orders) {
        return post("/api/goods/tbcount", {{"token", man}, {"gid", "30003"}, {"tb_oid", orders}});
    };
    const std::string refusedText = "今天的报告太多了";
    ASSERT_EQ(report("T0").errCode(), kSuccess);
    // Five retries and five refused reports that are too long by one character. None of them may
    // count, and the loop that follows shows it: 299 more are accepted, which with the first make
    // exactly 300.
    for (int retry = 0; retry < 5; ++retry) {
        EXPECT_EQ(report("T0").errCode(), kSuccess) << "the same trade again";
        EXPECT_EQ(report(std::string(TextLimits::kOrderIds + 1, '1')).errMsg(), "内容过长");
    }
    for (int i = 1; i < 300; ++i)
        ASSERT_EQ(report("T" + std::to_string(i)).errCode(), kSuccess) << i;
    EXPECT_EQ(report("T300").errMsg(), refusedText);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports WHERE uid = 1002"), 300);

    // A report by a buyer who is not signed in, from the given address. The address is part of the
    // order number, so each report is a new trade.
    const auto reportFrom = [&](const char* address, int n) {
        return postFrom(
            service_->port(), address, "/api/goods/tbcount",
            {{"gid", "30003"}, {"tb_oid", std::string(address) + "-" + std::to_string(n)}});
    };
    const char* addresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    // The first address uses up its own three hundred. The next one can still report, so
    // signed-out buyers do not share one small count.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(reportFrom(addresses[0], i).errCode(), kSuccess) << i;
    EXPECT_EQ(reportFrom(addresses[0], 300).errMsg(), refusedText);
    EXPECT_EQ(reportFrom(addresses[1], 0).errCode(), kSuccess) << "another buyer signed out";
    // Everybody signed out together, from as many addresses as a local program likes.
    for (int i = 1; i < 300; ++i) ASSERT_EQ(reportFrom(addresses[1], i).errCode(), kSuccess) << i;
    for (int i = 0; i < 300; ++i) ASSERT_EQ(reportFrom(addresses[2], i).errCode(), kSuccess) << i;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(reportFrom(addresses[3], i).errCode(), kSuccess) << i;
    // 300 from each of three addresses and 100 from the fourth make a thousand. The next is
    // refused although its own address has sent only a hundred, as the limit for everybody signed
    // out together is reached.
    EXPECT_EQ(reportFrom(addresses[3], 100).errMsg(), refusedText);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports WHERE uid = 0"), 1000);
    now_ += 24 * 3600;
    EXPECT_EQ(reportFrom(addresses[0], 301).errCode(), kSuccess) << "a new day";
    EXPECT_EQ(report("T301").errCode(), kSuccess) << "a new day";
}

// The day's report counts of a store made before go on: a user's as his, and those of
// everybody signed out (user 0 then) as everybody signed out's.
TEST_F(GoodsListEndpointsTest, TheDaysReportCountsOfAStoreMadeBeforeGoOn) {
    const std::string man = signIn("13800000002");
    service_.reset();
    {
        Store store(folder_ / "demo.sqlite");
        store.execute(
            "DROP TABLE goods_report_counts;"
            "CREATE TABLE goods_report_days (uid INTEGER NOT NULL, day INTEGER NOT NULL,"
            " n INTEGER NOT NULL, PRIMARY KEY (uid, day))");
        // The counts are put in for the day the service is in, one below each limit: 299 of 300
        // for the man and 999 of 1,000 for everybody signed out.
        const std::int64_t today = serviceDayStart(now_);
        store.run("INSERT INTO goods_report_days VALUES (1002, ?, 299), (0, ?, 999)",
                  {today, today});
    }
    start();
    // The table of the older layout is gone after the start: its counts were moved and not just
    // copied.
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM sqlite_master WHERE name = 'goods_report_days'"),
              0);
    // Two rounds: the first report still fits and the second does not. The expected code also
    // serves as the order number, which makes the two reports different trades.
    for (const std::int64_t expected : {kSuccess, kBadRequest}) {
        EXPECT_EQ(post("/api/goods/tbcount",
                       {{"token", man}, {"gid", "30003"}, {"tb_oid", std::to_string(expected)}})
                      .errCode(),
                  expected);
        EXPECT_EQ(postFrom(service_->port(), "127.0.0.2", "/api/goods/tbcount",
                           {{"gid", "30003"}, {"tb_oid", "S" + std::to_string(expected)}})
                      .errCode(),
                  expected);
    }
}

// A purchase reported under a token the service no longer knows (past its 30 days, signed out
// by newer sign-ins, never issued) is refused as an expired login, and nothing is kept or
// counted: the app keeps the trade and sends it after his next sign-in, when it joins his
// purchases. It was taken as a signed-out buyer's and answered 200, and the app, told it was
// taken, dropped it for good. A report with no token, or an empty one, is a signed-out buyer's.
TEST_F(GoodsListEndpointsTest, APurchaseUnderATokenTheServiceNoLongerKnowsWaitsForHisSignIn) {
    const auto reportUnder = [&](const std::string& token) {
        return post("/api/goods/tbcount", {{"token", token},
                                           {"uid", "2001"},
                                           {"gid", "30002"},
                                           {"tb_oid", "T77"},
                                           {"error_oid", ""},
                                           {"type", "4"},
                                           {"disdetailed_id", ""}});
    };
    const auto kept = [&] { return stored("SELECT COUNT(*) AS n FROM goods_reports"); };
    const auto purchases = [&] { return stored("SELECT COUNT(*) AS n FROM goods_purchases"); };
    const std::int64_t bought = purchases();

    // This session is pushed out by issuing as many new ones as a user may keep, straight in the
    // store. Doing it by signing in would take hours of codes.
    const std::string pushedOut = signIn("13800000001");
    {
        Store store(folder_ / "demo.sqlite");
        for (std::int64_t i = 0; i < SessionTokens::kPerUser; ++i) {
            SessionTokens::issue(store, 1001, now_);
        }
    }
    const std::string outOfDate = signIn("13800000001");
    // One second past the lifetime of the token just fetched.
    now_ += SessionTokens::kLifetimeSeconds + 1;
    for (const auto& [name, token] : {std::pair{"never issued", std::string(32, 'a')},
                                      {"signed out by newer sign-ins", pushedOut},
                                      {"past its 30 days", outOfDate}}) {
        EXPECT_EQ(reportUnder(token).errCode(), kLoginExpired) << name;
        // A refusal alone is not enough: if the report were kept as well, the purchase would be
        // there twice once the app sends it again.
        EXPECT_EQ(kept(), 0) << name;
    }
    EXPECT_EQ(purchases(), bought);

    ASSERT_EQ(reportUnder(signIn("13800000001")).errCode(), kSuccess);
    EXPECT_EQ(purchases(), bought + 1) << "his purchase, once he signed in again";
    // An empty token and none at all mean a buyer who is not signed in. The order number is taken
    // from the count of reports so far, so the two are different trades.
    for (const auto& signedOut : {Params{{"token", ""}}, Params{}}) {
        Params report = signedOut;
        report.insert(report.end(), {{"gid", "30002"}, {"tb_oid", "S" + std::to_string(kept())}});
        EXPECT_EQ(post("/api/goods/tbcount", report).errCode(), kSuccess);
    }
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports WHERE uid = 0"), 2);
}

// A report the app sends again after a lost reply is taken once, whatever names its trade: its
// orders, or for a trade without orders the identity the app gave the buy ("trade_id"; such a
// report was kept and counted again at every try). A report naming nothing cannot be told from
// another buy and is kept each time.
TEST_F(GoodsListEndpointsTest, AReportSentAgainIsTakenOnceWhateverNamesItsTrade) {
    const std::string man = signIn("13800000002");
    const struct {
        const char* name;
        Params trade;
        std::int64_t kept;
    } cases[] = {
        {"paid orders", {{"tb_oid", "P1,P2"}, {"error_oid", ""}}, 1},
        {"failed orders only", {{"tb_oid", ""}, {"error_oid", "F1"}}, 1},
        {"no order, the buy's identity", {{"tb_oid", ""}, {"trade_id", "9f86d081"}}, 1},
        {"nothing named", {{"tb_oid", ""}, {"error_oid", ""}}, 2},
    };
    for (const auto& c : cases) {
        const std::int64_t before = stored("SELECT COUNT(*) AS n FROM goods_reports");
        const std::int64_t counted =
            stored("SELECT COALESCE(SUM(n), 0) AS n FROM goods_report_counts");
        // Only the trade differs from case to case. Whatever a report is known by has to come from
        // these fields, as the user and the goods are always the same.
        Params report{{"token", man}, {"gid", "30003"}};
        report.insert(report.end(), c.trade.begin(), c.trade.end());
        for (int times = 0; times < 2; ++times) {
            EXPECT_EQ(post("/api/goods/tbcount", report).errCode(), kSuccess) << c.name;
        }
        EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports") - before, c.kept) << c.name;
        EXPECT_EQ(stored("SELECT COALESCE(SUM(n), 0) AS n FROM goods_report_counts") - counted,
                  c.kept)
            << c.name << ": counted against the day's reports";
    }
}

// A store of the earlier layout (a report's trade inside its parameters only, found by reading
// every report, and every report kept) moves to the trades' columns and index as it starts:
// whole, or not at all when that fails midway, the next start going on. Its purchases are known
// by their trades as before, a report whose parameters are not JSON stays and names none, and
// the oldest past the newest 100,000 go.
TEST_F(GoodsListEndpointsTest, TheReportsOfAStoreMadeBeforeMoveToTheirIndex) {
    const std::string man = signIn("13800000001");
    service_.reset();
    // The number of columns tells the layouts apart: four in the old one, six in the new.
    const auto columns = [&] {
        Store store(folder_ / "demo.sqlite");
        return store.columns("goods_reports").size();
    };
    {
        Store store(folder_ / "demo.sqlite");
        store.execute(
            "DROP TABLE goods_reports;"
            " CREATE TABLE goods_reports (id INTEGER PRIMARY KEY, kind TEXT NOT NULL,"
            " uid INTEGER NOT NULL, params TEXT NOT NULL)");
        // A full table of old visits, written straight into the store, and after them three
        // purchases of different kinds. The table then holds 100,003 rows, three more than are
        // kept.
        store.run(
            "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 100000)"
            " INSERT INTO goods_reports (kind, uid, params)"
            " SELECT 'visit', 1001, '{\"gid\":\"30003\"}' FROM k");
        store.run(
            "INSERT INTO goods_reports (kind, uid, params) VALUES ('purchase', 1001, ?),"
            " ('purchase', 1001, 'not json'), ('purchase', 0, ?)",
            {R"({"gid":"30002","tb_oid":"OLD1","error_oid":""})", R"({"tb_oid":7})"});
        store.execute(
            "CREATE TRIGGER fails_midway BEFORE UPDATE ON goods_reports"
            " BEGIN SELECT RAISE(ABORT, 'the disk failed'); END");
    }
    // The service does not start on a store it could not bring up to date. service_ stays empty,
    // and the test starts it again once the trigger is gone.
    EXPECT_THROW(start(), std::runtime_error);
    EXPECT_EQ(columns(), 4u) << "the earlier layout, as it was";
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports"), 100'003);

    {
        Store store(folder_ / "demo.sqlite");
        store.execute("DROP TRIGGER fails_midway");
    }
    start();
    EXPECT_EQ(columns(), 6u);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports"), 100'000);
    // Three visits are gone, the oldest rows of all, which brings the table to its limit. The
    // three purchases came later and are still there.
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports WHERE kind = 'visit'"), 99'997)
        << "the oldest went";
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports WHERE params = 'not json'"), 1);
    const std::int64_t purchases = stored("SELECT COUNT(*) AS n FROM goods_purchases");
    // Sends the old trades again under the new layout. One is found by its order number, the other
    // by a number that stood in the old parameters as 7 and comes as text now. Neither adds a row.
    EXPECT_EQ(post("/api/goods/tbcount",
                   {{"token", signIn("13800000001")}, {"gid", "30002"}, {"tb_oid", "OLD1"}})
                  .errCode(),
              kSuccess);
    EXPECT_EQ(post("/api/goods/tbcount", {{"gid", "30002"}, {"tb_oid", "7"}}).errCode(), kSuccess);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_purchases"), purchases);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_reports WHERE kind = 'purchase'"), 3)
        << "both known as reported before";

    // The report's lookups read the index, not every report.
    Store store(folder_ / "demo.sqlite");
    // The two questions asked about each report. SQLite's plan for them must name the index, since
    // reading through 100,000 rows for every report would slow them all down.
    for (const char* lookup :
         {"SELECT 1 FROM goods_reports WHERE kind = 'purchase' AND uid = 1 AND paid_digest = ''"
          " AND trade_digest = ''",
          "SELECT 1 FROM goods_reports WHERE kind = 'purchase' AND uid = 1 AND paid_digest = ''"}) {
        std::string plan;
        for (const Row& row : store.query(std::string("EXPLAIN QUERY PLAN ") + lookup)) {
            plan += row.get("detail").asString() + "; ";
        }
        EXPECT_NE(plan.find("INDEX goods_reports_trades"), std::string::npos)
            << lookup << ": " << plan;
    }
}

// Collecting, liking a pick and reporting, each by its smallest case. The marks are read back from
// the lists the app shows, and the last checks are about who may do what: a visit needs a sign-in,
// and a man is no editor.
TEST_F(GoodsListEndpointsTest, CollectionsPicksAndReports) {
    const std::string man = signIn("13800000001");
    ASSERT_EQ(get("/api/goods/goods_collection",
                  {{"gid", "30001,30002"}, {"uid", "2001"}, {"token", man}})
                  .errCode(),
              kSuccess);
    const Reply entries = get("/api/goods/scene_list", {{"gid", "30001"}, {"token", man}});
    ASSERT_EQ(entries.errCode(), kSuccess) << entries.body;
    EXPECT_EQ(entries.data()["list"].at(0)["gid"].asString(), "30001");
    EXPECT_EQ(entries.data()["list"].at(0)["fav"].asString(), "1");
    ASSERT_EQ(get("/api/goods/goods_del_collection", {{"gid", "30001"}, {"token", man}}).errCode(),
              kSuccess);
    EXPECT_EQ(get("/api/goods/scene_list", {{"gid", "30001"}, {"token", man}})
                  .data()["list"]
                  .at(0)["fav"]
                  .asString(),
              "0");

    ASSERT_EQ(post("/api/goods/goods_like",
                   {{"uid", "2001"}, {"gid", "30003"}, {"islike", "1"}, {"token", man}})
                  .errCode(),
              kSuccess);
    const Reply picks = get("/api/goods/goods_like_sortns",
                            {{"uid", "2001"}, {"gids", "30003,30004"}, {"token", man}});
    ASSERT_EQ(picks.errCode(), kSuccess) << picks.body;
    EXPECT_EQ(picks.data()["list"].at(0)["fav"].asString(), "1");
    EXPECT_EQ(picks.data()["list"].at(1)["fav"].asString(), "0");

    // The signed-out report names no goddess and no token and is accepted all the same, unlike the
    // visit that follows.
    EXPECT_EQ(post("/api/goods/tbcount", {{"gid", "30003"}, {"tb_oid", "A1,A2"}}).errCode(),
              kSuccess)
        << "a purchase made signed out is reported without a token";
    EXPECT_EQ(get("/api/counts/taobao", {{"gid", "30003"}}).errCode(), kLoginExpired)
        << "a visit is reported signed in only";
    EXPECT_EQ(
        get("/api/operation/goods", {{"gid", "30003"}, {"type", "2"}, {"token", man}}).errMsg(),
        "没有编辑权限");
}

// A man's like of a goddess's chat pick puts the goods in his fitting room as her pick, and his
// liked-goods counter (his fan row's "goods_like_num") counts it; the unlike takes it out.
TEST_F(GoodsListEndpointsTest, ALikedPickJoinsHisFittingRoomAndItsCounter) {
    const std::string man = signIn("13800000001");
    const std::string goddess = signIn("13900000001");
    const Params his{{"uid", "1001"}, {"token", man}};
    // The goddess's own view of him: the number of liked goods in his row of her fan list. "no
    // row" would show that he is not in the list at all, which is another failure than a wrong
    // number.
    const auto fanRowCount = [&] {
        const Reply fans =
            get("/api/user/my_friends", {{"uid", "2001"}, {"token", goddess}, {"nextpage", "0"}});
        for (const auto& fan : *fans.data()["list"].asArray()) {
            if (fan["uid"].asString() == "1001") return fan["goods_like_num"].asString();
        }
        return std::string("no row");
    };
    // The mark on her pick in the chat: "1" when he likes it and "2" when he does not, so "2" is
    // also what it returns to after the unlike.
    const auto islike = [&] {
        return get("/api/goods/goods_like_sortns",
                   {{"uid", "2001"}, {"uuid", "1001"}, {"gids", "30030"}, {"token", man}})
            .data()["list"]
            .at(0)["islike"]
            .asString();
    };
    const std::size_t before = listedCount("/api/goods/goods_like_listall", his);
    // Read as a number before the like, so the test expects one more than whatever the seeds give.
    const std::int64_t herBefore = sys::TextNumbers::integerValue(fanRowCount());
    const auto like = [&](const char* value) {
        return post("/api/goods/goods_like",
                    {{"uid", "2001"}, {"gid", "30030"}, {"islike", value}, {"token", man}});
    };

    ASSERT_EQ(like("1").errCode(), kSuccess);
    EXPECT_EQ(listedCount("/api/goods/goods_like_listall", his), before + 1);
    const sys::Value newest =
        get("/api/goods/goods_like_listall", {{"uid", "1001"}, {"token", man}, {"nextpage", "0"}})
            .data()["list"]
            .at(0);
    EXPECT_EQ(newest["gid"].asString(), "30030");
    EXPECT_EQ(newest["nickname"].asString(), "苏小暖") << "the goddess who picked it";
    EXPECT_EQ(newest["type"].asString(), "2") << "picked in a chat";
    EXPECT_EQ(fanRowCount(), std::to_string(herBefore + 1));
    EXPECT_EQ(islike(), "1");

    ASSERT_EQ(like("0").errCode(), kSuccess);
    EXPECT_EQ(listedCount("/api/goods/goods_like_listall", his), before);
    EXPECT_EQ(fanRowCount(), std::to_string(herBefore));
    // Taking the like back undoes all three: the goods leave his room, her counter goes down and
    // the mark returns.
    EXPECT_EQ(islike(), "2");
}

// A man's row among her fans and her row among his goddesses count the same rows: the goods he
// liked on her word and those he bought on it. A pick he likes that is in his fitting room
// already counts for her too, and shows there as hers.
TEST_F(GoodsListEndpointsTest, BothRowsOfAPairCountWhatHeLikedAndBoughtOnHerWord) {
    const std::string man = signIn("13800000001");
    const std::string goddess = signIn("13900000002");
    // {liked, bought} in the row of `other` in the people list `uid` sees.
    const auto counts = [&](const std::string& token, const char* path, Params params,
                            const std::string& other) {
        params.emplace_back("token", token);
        params.emplace_back("nextpage", "0");
        const Reply people = get(path, params);
        for (const auto& row : *people.data()["list"].asArray()) {
            if (row["uid"].asString() == other) {
                return std::pair(row["goods_like_num"].asString(), row["goods_buy_num"].asString());
            }
        }
        // Told apart from a row with empty numbers, which is what a stranger is expected to see at
        // the end.
        return std::pair(std::string("no row"), std::string("no row"));
    };
    const auto hisRowOfHer = [&] {
        return counts(man, "/api/user/my_friends", {{"uid", "1001"}}, "2002");
    };
    const auto herRowOfHim = [&] {
        return counts(goddess, "/api/user/my_friends", {{"uid", "2002"}}, "1001");
    };
    const auto herGroupRowOfHim = [&] {
        return counts(goddess, "/api/msg/group_peoples", {{"type", "2"}}, "1001");
    };
    // Seeded: 30007 and 30020 liked on her word, 30007 bought on it.
    const std::pair<std::string, std::string> seeded{"2", "1"};
    EXPECT_EQ(hisRowOfHer(), seeded);
    EXPECT_EQ(herRowOfHim(), seeded);
    EXPECT_EQ(herGroupRowOfHim(), seeded);

    // He collects goods himself, then likes it as her pick.
    ASSERT_EQ(get("/api/goods/goods_collection", {{"gid", "30030"}, {"token", man}}).errCode(),
              kSuccess);
    EXPECT_EQ(hisRowOfHer().first, "2") << "his own collecting is no one's word";
    ASSERT_EQ(post("/api/goods/goods_like",
                   {{"uid", "2002"}, {"gid", "30030"}, {"islike", "1"}, {"token", man}})
                  .errCode(),
              kSuccess);
    const std::pair<std::string, std::string> liked{"3", "1"};
    EXPECT_EQ(hisRowOfHer(), liked);
    EXPECT_EQ(herRowOfHim(), liked);
    EXPECT_EQ(herGroupRowOfHim(), liked);
    const sys::Value newest =
        get("/api/goods/goods_like_listall", {{"uid", "1001"}, {"token", man}, {"nextpage", "0"}})
            .data()["list"]
            .at(0);
    EXPECT_EQ(newest["gid"].asString(), "30030");
    EXPECT_EQ(newest["nickname"].asString(), "叶知秋") << "the goddess who picked it";

    // A stranger sees neither count of his.
    const std::string stranger = signIn("13900000009");
    // The row is there but its numbers are empty. A zero would be a statement about him too, and a
    // wrong one.
    EXPECT_EQ(counts(stranger, "/api/user/my_friends", {{"uid", "1001"}}, "2002"),
              std::pair(std::string(), std::string()));
}

// A man's liked goods are his private data wherever they would show: among a goods' likers
// (asked goods after goods, they would make his list), and as his marks on a goddess's picks.
// His goddess sees them.
TEST_F(GoodsListEndpointsTest, HisLikedGoodsShowOnlyToWhomHisDataIsOpen) {
    const std::string man = signIn("13800000001");
    ASSERT_EQ(post("/api/goods/goods_like",
                   {{"uid", "2001"}, {"gid", "30030"}, {"islike", "1"}, {"token", man}})
                  .errCode(),
              kSuccess);
    // The uids in a list of users or goods.
    const auto uidsIn = [](const sys::Value& list, const char* key) {
        std::set<std::string> uids;
        EXPECT_TRUE(list.isArray());
        if (!list.isArray()) return uids;
        for (const auto& entry : *list.asArray()) uids.insert(entry[key].asString());
        return uids;
    };
    const Reply room =
        get("/api/goods/goods_like_listall", {{"uid", "1001"}, {"token", man}, {"nextpage", "0"}});
    // His four seeded goods and the one just liked. This is what his goddess must be able to put
    // together from the people who like each goods, and a stranger not at all.
    const std::set<std::string> hisRoom = uidsIn(room.data()["list"], "gid");
    ASSERT_EQ(hisRoom.size(), 5u) << room.body;

    // The goods where he shows among the likers, for one who asks every goods.
    const auto likedAsSeenBy = [&](const std::string& token) {
        std::set<std::string> lists, details;
        for (int gid = 30001; gid <= 30072; ++gid) {
            const Params goods{{"gid", std::to_string(gid)}, {"token", token}};
            const Reply likers = get("/api/home/goodsLovePerson", goods);
            if (uidsIn(likers.data()["list"], "uid").contains("1001"))
                lists.insert(std::to_string(gid));
            const Reply detail = get("/api/goods/nv_goodsinfo", goods);
            EXPECT_EQ(detail.errCode(), kSuccess) << gid << ": " << detail.body;
            if (uidsIn(detail.data()["love_person"], "uid").contains("1001"))
                details.insert(std::to_string(gid));
        }
        return std::pair{lists, details};
    };
    const auto marksAsSeenBy = [&](const std::string& token) {
        const Reply picks =
            get("/api/goods/goods_like_sortns",
                {{"uid", "2001"}, {"uuid", "1001"}, {"gids", "30030"}, {"token", token}});
        const sys::Value pick = picks.data()["list"].at(0);
        // Two marks put together: "11" is liked and collected, "20" is neither, which is what a
        // stranger sees whatever the truth is.
        return pick["islike"].asString() + pick["fav"].asString();
    };
    const std::string hisGoddess = signIn("13900000001");
    const auto [lists, details] = likedAsSeenBy(hisGoddess);
    EXPECT_EQ(lists, hisRoom);
    EXPECT_EQ(details, hisRoom);
    EXPECT_EQ(marksAsSeenBy(hisGoddess), "11");
    for (const char* stranger : {"13800000002", "13900000009"}) {
        const std::string token = signIn(stranger);
        const auto [strangersLists, strangersDetails] = likedAsSeenBy(token);
        EXPECT_TRUE(strangersLists.empty()) << stranger;
        EXPECT_TRUE(strangersDetails.empty()) << stranger;
        EXPECT_EQ(marksAsSeenBy(token), "20") << stranger;
    }
}

// The counts of his likes move only for whom his liked goods show: a stranger polling his
// liked-goods counter and the goods' like counts learnt what he liked.
TEST_F(GoodsListEndpointsTest, HisLikeCountsMoveOnlyForWhomHisDataIsOpen) {
    const std::string man = signIn("13800000001");
    struct Observer {
        std::string token;
        bool sees;
    };
    // One who may see his likes and two who may not, another goddess and another man.
    const std::vector<Observer> observers{{signIn("13900000001"), true},  // his goddess
                                          {signIn("13900000009"), false},
                                          {signIn("13800000002"), false}};
    // His counter, and the goods' like counts of its detail and of its scene page.
    const auto counts = [&](const std::string& token) {
        const Params goods{{"gid", "30030"}, {"token", token}};
        return std::vector<std::string>{
            get("/api/user/get_userinfo", {{"uid", "1001"}, {"token", token}})
                .data()["goods_like_num"]
                .asString(),
            get("/api/goods/goods_info", goods).data()["count"].asString(),
            get("/api/goods/nv_goodsinfo", goods).data()["count"].asString()};
    };
    std::vector<std::vector<std::string>> before;
    for (const Observer& observer : observers) before.push_back(counts(observer.token));
    ASSERT_EQ(post("/api/goods/goods_like",
                   {{"uid", "2001"}, {"gid", "30030"}, {"islike", "1"}, {"token", man}})
                  .errCode(),
              kSuccess);
    for (std::size_t i = 0; i < observers.size(); ++i) {
        const std::vector<std::string> after = counts(observers[i].token);
        for (std::size_t count = 0; count < after.size(); ++count) {
            const std::string seen = before[i][count];
            // For his goddess each number goes up by one. For the others it must not move at all,
            // as even a change without a name would tell them what he did.
            EXPECT_EQ(after[count], observers[i].sees ? std::to_string(std::stoi(seen) + 1) : seen)
                << "observer " << i << ", count " << count;
        }
    }
}

// Two pieces of seed data that the app's screens depend on: an account that may edit the goods
// lists, and goods that are bought through a web page because they have no id in the shop.
TEST_F(GoodsListEndpointsTest, ASeededEditorMovesGoodsAndASeededGoodsIsBoughtOnItsPage) {
    const std::string editor = signIn("13900000003");
    const Reply changed =
        get("/api/operation/goods", {{"gid", "30003"}, {"type", "2"}, {"token", editor}});
    ASSERT_EQ(changed.errCode(), kSuccess) << changed.body;
    EXPECT_EQ(changed.data()["msg"].asString(), "已提交，稍后生效");
    EXPECT_EQ(get("/api/user/get_userinfo", {{"uid", "2003"}, {"token", editor}})
                  .data()["permission"]
                  .asString(),
              "1")
        << "her record gives her the goods lists' menu";

    // A goods with no open id but an https advertising link: its purchase page.
    const Reply goods = get("/api/goods/goods_info", {{"gid", "30072"}, {"token", editor}});
    ASSERT_EQ(goods.errCode(), kSuccess) << goods.body;
    EXPECT_EQ(goods.data()["open_iid"].asString(), "");
    EXPECT_TRUE(goods.data()["ad_link"].asString().starts_with("https://"));
}

// What a user keeps of a goods or an omnibus is kept once, however the client spells its id
// ("030003", "30003x" and " 30003" all name goods 30003), so spellings cannot pile up rows;
// an editor's changes of one goods keep only the newest.
TEST_F(GoodsListEndpointsTest, AGoodsIsKeptOnceHoweverItsIdIsSpelled) {
    const std::string man = signIn("13800000001");
    const std::string editor = signIn("13900000003");
    // Written plainly, with a zero in front, with a letter behind, with a space and with a sign.
    // All are read as the same number, and the row has to be stored under that number and not
    // under the text.
    const std::vector<std::string> spellings{"30003", "030003", "30003x", " 30003", "+30003"};
    const std::vector<std::string> omnibusSpellings{"2", "02", "2x", "0002"};
    // Counted before, because the seeds have collections of his own; only the difference is
    // checked.
    const std::int64_t collectedBefore =
        stored("SELECT COUNT(*) AS n FROM goods_collections WHERE uid = 1001");
    for (const std::string& gid : spellings) {
        EXPECT_EQ(get("/api/goods/goods_collection", {{"gid", gid}, {"token", man}}).errCode(),
                  kSuccess)
            << gid;
        EXPECT_EQ(post("/api/goods/goods_like",
                       {{"uid", "2001"}, {"gid", gid}, {"islike", "1"}, {"token", man}})
                      .errCode(),
                  kSuccess)
            << gid;
        EXPECT_EQ(
            get("/api/operation/goods", {{"gid", gid}, {"type", "2"}, {"token", editor}}).errCode(),
            kSuccess)
            << gid;
    }
    for (const std::string& jid : omnibusSpellings) {
        EXPECT_EQ(get("/api/goods/goods_collection", {{"jid", jid}, {"token", man}}).errCode(),
                  kSuccess)
            << jid;
    }
    struct Kept {
        const char* what;
        const char* sql;
    };
    // One question for each table written to above. The id is compared as a number, so rows stored
    // under another spelling would be found and counted too.
    for (const Kept& kept : {
             Kept{"collected goods",
                  "SELECT COUNT(*) AS n FROM goods_collections WHERE uid = 1001"
                  " AND jid = '' AND CAST(gid AS INTEGER) = 30003"},
             Kept{"collected omnibuses",
                  "SELECT COUNT(*) AS n FROM goods_collections WHERE uid = 1001 AND jid = '2'"},
             Kept{"liked picks",
                  "SELECT COUNT(*) AS n FROM goods_pick_likes WHERE man_uid = 1001"
                  " AND CAST(gid AS INTEGER) = 30003"},
             Kept{"weight changes",
                  "SELECT COUNT(*) AS n FROM goods_weight_changes WHERE uid = 2003"},
         }) {
        EXPECT_EQ(stored(kept.sql), 1) << kept.what;
    }
    // Five spellings of one goods and four of one omnibus make two rows. The likes of the pick
    // have not added another one either, although a like also puts the goods into his room.
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM goods_collections WHERE uid = 1001"),
              collectedBefore + 2)
        << "goods 30003 and omnibus 2";
    EXPECT_EQ(get("/api/operation/goods",
                  {{"gid", "30003"}, {"type", std::string(129, '1')}, {"token", editor}})
                  .errCode(),
              kBadRequest)
        << "a change's type is a short code";
}

// The fixture as it is, under a name of its own, so these tests are listed and can be run as a
// group.
class WardrobeEndpointsTest : public DemoServiceTest {};

// Saves size, wanted clothing and style as the man and reads each as one of his goddesses. The uid
// in a request to save is ignored: the record changed is the caller's own.
TEST_F(WardrobeEndpointsTest, TheMansWardrobeIsSavedForHimAndReadByHisGoddess) {
    const std::string man = signIn("13800000001");
    const std::string goddess = signIn("13900000001");
    const Reply size = get("/api/tools/size_edit", {{"uid", "1001"}, {"token", goddess}});
    ASSERT_EQ(size.errCode(), kSuccess) << size.body;
    EXPECT_EQ(size.data()["price_id"].asString(), "2");
    EXPECT_EQ(size.data()["price_type"].asArray()->size(), 4u);
    EXPECT_EQ(size.data()["age"].asString(), "1998") << "his year of birth";

    // The uid names another man on purpose. Were it used, the measurements would end up in his
    // record; the check after it finds them in the caller's.
    const Reply saved = get("/api/tools/size_add", {{"uid", "1002"},
                                                    {"height", "176"},
                                                    {"weight", "70"},
                                                    {"age", "1990"},
                                                    {"price_type", "4"},
                                                    {"token", man}});
    ASSERT_EQ(saved.errCode(), kSuccess) << saved.body;
    const Reply mine = get("/api/tools/size_edit", {{"uid", "1001"}, {"token", man}});
    EXPECT_EQ(mine.data()["height"].asString(), "176") << "his own record, whatever uid said";
    EXPECT_EQ(mine.data()["age"].asString(), "1990");
    EXPECT_EQ(mine.data()["price_id"].asString(), "4");

    EXPECT_EQ(post("/api/tools/lacks_addnew", {{"tid", "101"}, {"token", man}}).errCode(),
              kSuccess);
    EXPECT_EQ(get("/api/tools/lack_sortlist", {{"uid", "1001"}, {"token", goddess}})
                  .data()["tid"]
                  .asString(),
              "101");
    EXPECT_EQ(get("/api/tools/size_kid_add", {{"kid", "99"}, {"token", man}}).errCode(),
              kBadRequest);
    EXPECT_EQ(get("/api/tools/size_kid_add", {{"kid", "3"}, {"token", man}}).errCode(), kSuccess);
    const Reply styles = get("/api/tools/size_kid_list", {{"uid", "1001"}, {"token", goddess}});
    EXPECT_EQ(styles.data()["kid"].asString(), "3");
    EXPECT_FALSE(styles.data()["list"].asArray()->empty());
}

// The hub a goddess picks goods from. Opened by itself it lists her collection, her scenes and her
// rooms; opened from a chat, with a type and the man's id, it adds the nine-cell posts and the
// count of goods.
TEST_F(WardrobeEndpointsTest, TheHubListsPoolsOnAFirstPageAndTheExtendedSetFromAChat) {
    const std::string goddess = signIn("13900000001");
    const Reply plain = get("/api/fitting_room/index",
                            {{"nextpage", "0"}, {"type", ""}, {"uuid", ""}, {"token", goddess}});
    ASSERT_EQ(plain.errCode(), kSuccess) << plain.body;
    EXPECT_TRUE(plain.data()["feed_data"].isNone());
    EXPECT_EQ(plain.data()["collection"]["count"].asString(), "3") << "the goods she collected";
    EXPECT_EQ(plain.data()["shelves"]["count"].asString(), "5") << "the goods of her scenes";
    ASSERT_EQ(plain.data()["list"].asArray()->size(), 4u);
    EXPECT_EQ((*plain.data()["list"].asArray())[0]["id"].asString(), "4") << "the newest first";
    // The rooms come newest first, so the last of the four is the oldest, with the three goods it
    // was seeded with.
    EXPECT_EQ((*plain.data()["list"].asArray())[3]["count"].asString(), "3");
    EXPECT_EQ((*plain.data()["list"].asArray())[3]["status"].asString(), "1");
    EXPECT_EQ(plain.data()["nextpage"].asString(), "0");
    const Reply extended =
        get("/api/fitting_room/index",
            {{"nextpage", "0"}, {"type", "1"}, {"uuid", "1001"}, {"token", goddess}});
    EXPECT_EQ(extended.data()["feed_data"]["title"].asString(), "九宫格");
    EXPECT_FALSE(extended.data()["goods_num"].asString().empty());
}

// Each pool of the picking hub counts the goods or posts of the list its tile opens, also
// after she collects a goods and puts another into a room.
TEST_F(WardrobeEndpointsTest, TheHubsPoolCountsAreTheListsTheyOpen) {
    const std::string goddess = signIn("13900000001");
    // Opened as from a chat, because only then are all four pools in the reply.
    auto hub = [&] {
        return get("/api/fitting_room/index",
                   {{"nextpage", "0"}, {"type", "1"}, {"uuid", "1001"}, {"token", goddess}})
            .data();
    };
    struct Pool {
        const char* key;
        const char* list;
        Params params;
    };
    // Each pool with the list that its tile opens and the parameters that list needs. The empty
    // room id asks for her collection, and the empty tags for every omnibus.
    const std::vector<Pool> pools{
        {"shelves", "/api/goods/scene_goods_list", {}},
        {"collection", "/api/fitting_room/get_one_fitting_room", {{"fid", ""}}},
        {"feed_data", "/api/goods/get_feed", {}},
        {"chosen_data", "/api/home/chosen_list", {{"tags", ""}}},
    };
    // The first pass compares the seeded state and then collects two goods, one of them into a
    // room. The second pass compares again: the collection has grown by one, and the goods in the
    // room must not be counted there.
    for (const char* moment : {"seeded", "after collecting"}) {
        const sys::Value shown = hub();
        for (const Pool& pool : pools) {
            Params params = pool.params;
            params.emplace_back("token", goddess);
            EXPECT_EQ(shown[pool.key]["count"].asString(),
                      std::to_string(listedCount(pool.list, params)))
                << pool.key << ", " << moment;
        }
        ASSERT_EQ(
            get("/api/goods/goods_collection", {{"gid", "30070"}, {"token", goddess}}).errCode(),
            kSuccess);
        ASSERT_EQ(
            get("/api/goods/goods_collection", {{"gid", "30071"}, {"fid", "1"}, {"token", goddess}})
                .errCode(),
            kSuccess)
            << "a room's goods are not her collection";
    }
}

// A room from its making to its deletion: title, cover, goods and count. At each step the other
// goddess tries the same and is told that there is no such room, so the id of a room gives nobody
// a way in.
TEST_F(WardrobeEndpointsTest, AGoddessKeepsHerRoomsAndOnlySheChangesThem) {
    const std::string goddess = signIn("13900000001");
    const std::string other = signIn("13900000002");
    const Reply created = post("/api/fitting_room/install", {{"title", " "}, {"token", goddess}});
    ASSERT_EQ(created.errCode(), kSuccess) << created.body;
    const std::string fid = created.data()["id"].asString();
    EXPECT_EQ(created.data()["title"].asString(), " ");
    EXPECT_EQ(created.data()["count"].asString(), "0");

    const httplib::MultipartFormDataItems parts{
        {"id", fid, "", ""},
        {"token", goddess, "", ""},
        {"photo", std::string(kJpeg), "photo", "image/jpeg"}};
    const Reply saved = replyOf(client().Post("/api/fitting_room/save", parts));
    ASSERT_EQ(saved.errCode(), kSuccess) << saved.body;
    EXPECT_NE(saved.data()["photo"].asString().find("/upload/"), std::string::npos);
    // The same upload as before with the other goddess's token. The room id is right, so only the
    // owner can be the reason for the refusal.
    const httplib::MultipartFormDataItems foreign{
        {"id", fid, "", ""},
        {"token", other, "", ""},
        {"photo", std::string(kJpeg), "photo", "image/jpeg"}};
    EXPECT_EQ(replyOf(client().Post("/api/fitting_room/save", foreign)).errCode(), kNotFound);

    const Reply goods =
        get("/api/fitting_room/get_one_fitting_room", {{"fid", "1"}, {"token", goddess}});
    ASSERT_EQ(goods.errCode(), kSuccess) << goods.body;
    EXPECT_EQ(goods.data()["list"].asArray()->size(), 3u);
    EXPECT_FALSE(goods.data()["share_url"].asString().empty());
    EXPECT_EQ(
        get("/api/goods/goods_del_collection", {{"gid", "30001"}, {"fid", "1"}, {"token", goddess}})
            .errCode(),
        kSuccess);
    // The room had three goods and one was taken out, so two remain. The list is asked for again
    // and not taken from the answer to the deletion.
    EXPECT_EQ(get("/api/fitting_room/get_one_fitting_room", {{"fid", "1"}, {"token", goddess}})
                  .data()["list"]
                  .asArray()
                  ->size(),
              2u);
    EXPECT_EQ(
        get("/api/fitting_room/get_one_fitting_room", {{"fid", "1"}, {"token", other}}).errCode(),
        kNotFound);

    // Goods she adds join her room and its count; nobody else adds to it.
    ASSERT_EQ(get("/api/goods/goods_collection",
                  {{"gid", "30001,30008"}, {"fid", fid}, {"token", goddess}})
                  .errCode(),
              kSuccess);
    EXPECT_EQ(get("/api/goods/goods_collection", {{"gid", "30009"}, {"fid", fid}, {"token", other}})
                  .errCode(),
              kNotFound);
    const Reply rooms = get("/api/fitting_room/index", {{"nextpage", "0"}, {"token", goddess}});
    // The new room stands first, as rooms are listed newest first, and its count is the two goods
    // just put in.
    EXPECT_EQ(rooms.data()["list"].at(0)["id"].asString(), fid);
    EXPECT_EQ(rooms.data()["list"].at(0)["count"].asString(), "2");
    EXPECT_EQ(get("/api/fitting_room/get_one_fitting_room", {{"fid", fid}, {"token", goddess}})
                  .data()["list"]
                  .asArray()
                  ->size(),
              2u);

    const Reply fans = get("/api/fitting_room/init", {{"nextpage", ""}, {"token", goddess}});
    ASSERT_EQ(fans.errCode(), kSuccess) << fans.body;
    const Reply shop = get("/api/goods/show", {{"token", goddess}});
    ASSERT_EQ(shop.errCode(), kSuccess) << shop.body;
    EXPECT_EQ(shop.data()["list"].asArray()->size(), 5u) << "her scenes";
    EXPECT_EQ(shop.data()["list"].at(2)["sale_num"].asString(), "12");

    EXPECT_EQ(get("/api/fitting_room/del", {{"fid", fid}, {"token", other}}).errCode(), kNotFound);
    EXPECT_EQ(get("/api/fitting_room/del", {{"fid", fid}, {"token", goddess}}).errCode(), kSuccess);
    // Deleting it once more finds nothing, even for its owner, which shows that the first deletion
    // was complete.
    EXPECT_EQ(get("/api/fitting_room/del", {{"fid", fid}, {"token", goddess}}).errCode(),
              kNotFound);
}

// A room's new picture replaces the old one on the disk too, and a deleted room takes its
// picture with it.
TEST_F(WardrobeEndpointsTest, ARoomsReplacedOrDeletedPictureLeavesTheStore) {
    const std::string goddess = signIn("13900000001");
    // Counted before, so uploads she may have from the seeds do not matter.
    const std::int64_t uploadsBefore =
        stored("SELECT COUNT(*) AS n FROM uploaded_files WHERE owner = 2001");
    const Reply created =
        post("/api/fitting_room/install", {{"title", "约会"}, {"token", goddess}});
    ASSERT_EQ(created.errCode(), kSuccess) << created.body;
    const std::string fid = created.data()["id"].asString();
    const auto savePicture = [&] {
        const Reply saved = replyOf(client().Post(
            "/api/fitting_room/save",
            httplib::MultipartFormDataItems{{"id", fid, "", ""},
                                            {"token", goddess, "", ""},
                                            {"photo", std::string(kJpeg), "photo", "image/jpeg"}}));
        EXPECT_EQ(saved.errCode(), kSuccess) << saved.body;
        const std::string url = saved.data()["photo"].asString();
        return url.substr(url.find("/upload/"));
    };
    const std::string first = savePicture();
    ASSERT_EQ(client().Get(first)->status, 200);
    const std::string second = savePicture();
    EXPECT_EQ(client().Get(first)->status, 404) << "the replaced picture is gone";
    EXPECT_EQ(client().Get(second)->status, 200);
    // Two pictures have been uploaded and one is kept. The address of the first was tried above,
    // and this looks for a row left over behind it.
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM uploaded_files WHERE owner = 2001"),
              uploadsBefore + 1);

    ASSERT_EQ(get("/api/fitting_room/del", {{"fid", fid}, {"token", goddess}}).errCode(), kSuccess);
    EXPECT_EQ(client().Get(second)->status, 404) << "the deleted room's picture is gone";
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM uploaded_files WHERE owner = 2001"), uploadsBefore);
    EXPECT_EQ(get("/api/fitting_room/del", {{"fid", "1"}, {"token", goddess}}).errCode(), kSuccess)
        << "a seeded room's drawn picture is no upload and stays where it is";
}

// A user keeps at most fifty fitting rooms; a deleted one makes room for another.
TEST_F(WardrobeEndpointsTest, AUserKeepsAtMostFiftyRooms) {
    const std::string goddess = signIn("13900000001");
    const auto create = [&](const std::string& token) {
        return post("/api/fitting_room/install", {{"title", "房间"}, {"token", token}});
    };
    // The test fills up from what the seeds gave her to the limit, so it holds if another room is
    // seeded.
    const std::int64_t seeded = stored("SELECT COUNT(*) AS n FROM fitting_rooms WHERE uid = 2001");
    ASSERT_GT(seeded, 0);
    std::string lastRoom;
    for (std::int64_t i = seeded; i < 50; ++i) {
        const Reply kept = create(goddess);
        ASSERT_EQ(kept.errCode(), kSuccess) << i << ": " << kept.body;
        // Remembers the last room made, which is then deleted to make room for one more.
        lastRoom = kept.data()["id"].asString();
    }
    const Reply refused = create(goddess);
    EXPECT_EQ(refused.errCode(), kBadRequest) << refused.body;
    EXPECT_FALSE(refused.errMsg().empty());
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM fitting_rooms WHERE uid = 2001"), 50);
    EXPECT_EQ(create(signIn("13900000002")).errCode(), kSuccess) << "each user counts alone";
    ASSERT_EQ(get("/api/fitting_room/del", {{"fid", lastRoom}, {"token", goddess}}).errCode(),
              kSuccess);
    EXPECT_EQ(create(goddess).errCode(), kSuccess) << "a deleted room makes room for another";
}

// Her shop lists the goods she published as scenes: a tap opens the row's "sid" as a scene, so
// each row opens her own scene of the same goods, and a scene she deletes leaves the shop.
TEST_F(WardrobeEndpointsTest, HerShopsRowsOpenHerOwnScenesOfTheirGoods) {
    const std::string goddess = signIn("13900000001");
    const auto shop = [&] {
        const Reply reply = get("/api/goods/show", {{"token", goddess}});
        EXPECT_EQ(reply.errCode(), kSuccess) << reply.body;
        return reply.data()["list"];
    };
    const sys::Value rows = shop();
    ASSERT_GT(rows.count(), 1u);
    // Opens each row the way a tap in the app does and compares what the scene shows with the row.
    // The sid must be the scene's own number: an index in the list or the id of the goods would
    // open something else.
    for (const sys::Value& row : *rows.asArray()) {
        const Reply opened =
            get("/api/goods/get_goods", {{"sid", row["sid"].asString()}, {"token", goddess}});
        ASSERT_EQ(opened.errCode(), kSuccess) << opened.body;
        const sys::Value& scene = opened.data()["list"].at(0);
        EXPECT_EQ(scene["uid"].asString(), "2001") << row["sid"].asString();
        EXPECT_EQ(scene["img"].asString(), row["img"].asString()) << row["sid"].asString();
        EXPECT_EQ(scene["price"].asString(), row["price"].asString()) << row["sid"].asString();
        EXPECT_EQ(scene["info"].asString(), row["info"].asString()) << row["sid"].asString();
        EXPECT_EQ(scene["voice"].asString(), row["voice"].asString()) << row["sid"].asString();
    }

    const std::string deleted = rows.at(0)["sid"].asString();
    ASSERT_EQ(get("/api/product/del", {{"sid", deleted}, {"token", goddess}}).errCode(), kSuccess);
    const sys::Value after = shop();
    EXPECT_EQ(after.count(), rows.count() - 1);
    // The deleted scene must be gone by its id; the count alone would also be right if another one
    // had been left out.
    for (const sys::Value& row : *after.asArray()) EXPECT_NE(row["sid"].asString(), deleted);
}

// A private photo is served only at an address with the token of someone who may see it. The tests
// try the owner, his goddess, another man and an invented token, and then search the log for any
// of the tokens.
TEST_F(WardrobeEndpointsTest, PhotosAreUploadedListedAndDeletedOnlyByTheirOwner) {
    const std::string man = signIn("13800000001");
    const std::string goddess = signIn("13900000001");
    const std::string other = signIn("13800000002");
    const httplib::MultipartFormDataItems parts{
        {"token", man, "", ""},
        {"uid", "1001", "", ""},
        {"time", "1700000000.000000", "", ""},
        {"photo", std::string(kJpeg), "photo", "image/jpeg"}};
    const Reply added = replyOf(client().Post("/api/tools/photo_add", parts));
    ASSERT_EQ(added.errCode(), kSuccess) << added.body;
    const std::string pid = added.data()["pid"].asString();
    const std::string url = added.data()["photo"].asString();
    const std::string path = url.substr(url.find("/upload/"));
    // "/upload/" is eight characters, and the 33 after it are the token of 32 and a slash. What
    // follows is the photo's own name.
    EXPECT_EQ(path.substr(8, 33), man + "/") << "a private photo's address carries the token";
    const auto picture = client().Get(path + "-w290");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200) << "a sized address serves the stored picture";
    // Without a token, with a stranger's or a made-up one, the photo is not there.
    const std::string name = path.substr(path.rfind('/') + 1);
    // The photo's name alone, with another man's real token, and with a token that was never given
    // out. The name is right in each, so it is the token that decides.
    for (const std::string& address : {"/upload/" + name, "/upload/" + other + "/" + name,
                                       "/upload/0123456789abcdef0123456789abcdef/" + name}) {
        EXPECT_EQ(client().Get(address)->status, 404) << address;
    }

    const Reply list = get("/api/tools/photo_list", {{"uid", "1001"}, {"token", goddess}});
    ASSERT_EQ(list.errCode(), kSuccess) << list.body << " (his goddess)";
    ASSERT_EQ(list.data()["list"].count(), 3u);
    EXPECT_EQ(list.data()["list"].at(0)["pid"].asString(), pid);
    // The goddess gets an address of her own in the list, with her token in it and not his, and it
    // serves the same photo.
    const std::string hers = list.data()["list"].at(0)["photo"].asString();
    EXPECT_EQ(client().Get(hers.substr(hers.find("/upload/")))->status, 200);
    EXPECT_EQ(get("/api/tools/photo_list", {{"uid", "1001"}, {"token", other}}).errCode(),
              kNotFound);
    EXPECT_EQ(get("/api/tools/photo_del", {{"pid", pid}, {"token", other}}).errCode(), kNotFound);
    EXPECT_EQ(get("/api/tools/photo_del", {{"pid", pid}, {"token", man}}).errCode(), kSuccess);
    EXPECT_EQ(
        get("/api/tools/photo_list", {{"uid", "1001"}, {"token", man}}).data()["list"].count(), 2u);

    // The log names the photos served, never the tokens in their addresses.
    EXPECT_TRUE(log_->contains("GET /upload/(token)/" + name + "-w290 -> 200"));
    // Every line is searched for the three tokens. The addresses contain them, so the service must
    // take them out before it logs a request.
    for (const auto& line : log_->lines()) {
        for (const std::string* token : {&man, &goddess, &other}) {
            EXPECT_EQ(line.find(*token), std::string::npos) << "a token in the log: " << line;
        }
    }
}

// A reply kept for a replay holds no session token: a photo's private address carries the
// token, and the kept reply named it in clear. The replay answers with the token it carries.
TEST_F(WardrobeEndpointsTest, AKeptReplyHoldsNoTokenAndItsReplayNamesTheCallersToken) {
    // Two sessions of the same man. A nonce belongs to him and not to the session, so the second
    // one gets the answer that was kept for the first, with its own token in the address.
    const std::string first = signIn("13800000001");
    const std::string second = signIn("13800000001");
    const auto add = [&](const std::string& token) {
        return replyOf(client().Post(
            "/api/tools/photo_add",
            httplib::MultipartFormDataItems{{"token", token, "", ""},
                                            {"nonce", "photo-1", "", ""},
                                            {"photo", std::string(kJpeg), "photo", "image/jpeg"}}));
    };
    const Reply added = add(first);
    ASSERT_EQ(added.errCode(), kSuccess) << added.body;
    ASSERT_NE(added.body.find(first), std::string::npos) << "the address carries the token";
    // The answer that was sent contains the token and the kept copy must not. The line after it
    // checks that a copy was kept at all.
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM request_nonces WHERE instr(reply, ?)", {first}), 0);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM request_nonces WHERE nonce = 'photo-1'"), 1);

    EXPECT_EQ(add(first).body, added.body) << "the same request again";
    const Reply replayed = add(second);
    EXPECT_EQ(replayed.data()["pid"].asString(), added.data()["pid"].asString());
    EXPECT_EQ(replayed.body.find(first), std::string::npos);
    const std::string url = replayed.data()["photo"].asString();
    // The address in the repeated answer has to work, so the token put into it must be a live one.
    EXPECT_EQ(client().Get(url.substr(url.find("/upload/")))->status, 200);
}

// A man's album holds 50 photos; a deleted photo leaves the disk and makes room.
TEST_F(WardrobeEndpointsTest, AnAlbumHoldsFiftyPhotosAndADeletedOneLeavesTheDisk) {
    const std::string man = signIn("13800000001");
    const auto add = [&] {
        return replyOf(client().Post(
            "/api/tools/photo_add",
            httplib::MultipartFormDataItems{{"token", man, "", ""},
                                            {"photo", std::string(kJpeg), "photo", "image/jpeg"}}));
    };
    // Starts from the photos he has in the seeds and adds until there are fifty, remembering the
    // last one for the deletion.
    std::size_t photos = get("/api/tools/photo_list", {{"token", man}}).data()["list"].count();
    std::string pid;
    for (; photos < 50; ++photos) {
        const Reply added = add();
        ASSERT_EQ(added.errCode(), kSuccess) << added.body;
        pid = added.data()["pid"].asString();
    }
    const Reply refused = add();
    EXPECT_EQ(refused.errCode(), kBadRequest) << refused.body;
    EXPECT_FALSE(refused.errMsg().empty());
    // The files he has at this point, so that the deletion can be seen to remove exactly one from
    // the store and not just the entry in the album.
    const std::int64_t files =
        stored("SELECT COUNT(*) AS n FROM uploaded_files WHERE owner = 1001");
    ASSERT_EQ(get("/api/tools/photo_del", {{"pid", pid}, {"token", man}}).errCode(), kSuccess);
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM uploaded_files WHERE owner = 1001"), files - 1);
    EXPECT_EQ(add().errCode(), kSuccess);
}

// What a goddess does on her own (following a man, reporting a chat with him), also as a new
// account that made itself a goddess, opens none of his private data; once he follows her or
// his app reports their chat, all of it is hers.
TEST_F(DemoServiceTest, OnlyARelationTheManTookPartInOpensHisPrivateData) {
    const std::string man = signIn("13800000001");
    const Reply added = replyOf(client().Post(
        "/api/tools/photo_add",
        httplib::MultipartFormDataItems{{"token", man, "", ""},
                                        {"time", "1700000000", "", ""},
                                        {"photo", std::string(kJpeg), "photo", "image/jpeg"}}));
    ASSERT_EQ(added.errCode(), kSuccess) << added.body;
    const std::string photoUrl = added.data()["photo"].asString();
    // Only the name, without the token, because each caller below asks for it with a token of his
    // own.
    const std::string photo = photoUrl.substr(photoUrl.rfind('/') + 1);

    const auto his = [&](const char* route, const std::string& token) {
        return get(route, {{"token", token}, {"uid", "1001"}, {"nextpage", "0"}});
    };
    // Makes a check from a route: open means that it answers with success. The path is copied into
    // the function, and the helper it refers to lives as long as the test.
    const auto answered = [&](const char* route) {
        return [&his, route](const std::string& token) {
            return his(route, token).errCode() == kSuccess;
        };
    };
    struct Route {
        const char* what;
        std::function<bool(const std::string&)> opens;
    };
    const Route routes[] = {
        {"size", answered("/api/tools/size_edit")},
        {"wanted clothing",
         [&](const std::string& token) {
             // This route answers anybody and leaves the man's wish out for those who may not see
             // it, so here an answer alone does not mean that it is open.
             return !his("/api/tools/lack_sortlist", token).data()["tid"].asString().empty();
         }},
        {"wanted summons", answered("/api/tools/lack_info")},
        {"style", answered("/api/tools/size_kid_list")},
        {"purchases", answered("/api/user/boy_buylist")},
        {"liked goods", answered("/api/goods/goods_like_listall")},
        {"private photo",
         [&](const std::string& token) {
             return client().Get("/upload/" + token + "/" + photo)->status == 200;
         }},
    };
    const auto opened = [&](const std::string& token) {
        std::vector<std::string> open;
        for (const Route& route : routes) {
            if (route.opens(token)) open.emplace_back(route.what);
        }
        return open;
    };
    std::vector<std::string> everything;
    for (const Route& route : routes) everything.emplace_back(route.what);
    // He himself sees all of it. Without this check a route with nothing to show would count as
    // closed to everybody, and the test would prove nothing.
    ASSERT_EQ(opened(man), everything);

    const std::string seeded = signIn("13900000009");  // 2009, nothing with him
    const std::string selfMade = signIn("13700000008");
    const Reply madeGoddess =
        post("/api/user/edit", {{"token", selfMade}, {"nickname", "新来的"}, {"sex", "0"}});
    ASSERT_EQ(madeGoddess.errCode(), kSuccess) << madeGoddess.body;
    const std::string selfMadeId = madeGoddess.data()["uid"].asString();
    ASSERT_FALSE(selfMadeId.empty());
    // Both goddesses do what is in their own power: follow him and report a chat. Each step is
    // accepted, and still nothing opens.
    for (const std::string* goddess : {&seeded, &selfMade}) {
        ASSERT_EQ(get("/api/relation/follow", {{"token", *goddess}, {"uid", "1001"}}).errCode(),
                  kSuccess);
        ASSERT_EQ(get("/api/user/user_reply", {{"token", *goddess}, {"uid", "1001"}}).errCode(),
                  kSuccess);
        EXPECT_EQ(opened(*goddess), std::vector<std::string>{}) << "her own doing";
    }

    ASSERT_EQ(get("/api/relation/follow", {{"token", man}, {"uid", "2009"}}).errCode(), kSuccess);
    // The chat is now reported by his app. The same request from her side did nothing above; it is
    // the sender that makes the difference.
    ASSERT_EQ(get("/api/user/user_reply", {{"token", man}, {"uid", selfMadeId}}).errCode(),
              kSuccess);
    EXPECT_EQ(opened(seeded), everything) << "he followed her";
    EXPECT_EQ(opened(selfMade), everything) << "his app reported their chat";
}

// The small numbers on the two home screens, compared with the seeds: his purchases, goddesses and
// filled-in fields, her points card and her rank.
TEST_F(DemoServiceTest, TheRoleHomesPanelsCountTheirPeopleAndPurchases) {
    const std::string man = signIn("13800000001");
    const Reply counters = get("/api/user/boy_info", {{"token", man}});
    ASSERT_EQ(counters.errCode(), kSuccess) << counters.body;
    EXPECT_EQ(counters.data()["buy_num"].asString(), "3");
    EXPECT_EQ(counters.data()["girl_num"].asString(), "2");
    // Six of eight are 75 percent.
    EXPECT_EQ(counters.data()["info_num"].asString(), "75") << "6 of the 8 profile fields";

    const std::string goddess = signIn("13900000001");
    const Reply card = get("/api/user/nv_user_list", {{"token", goddess}});
    ASSERT_EQ(card.errCode(), kSuccess) << card.body;
    EXPECT_EQ(card.data()["vip"].asString(), "1");
    EXPECT_EQ(card.data()["tags"].asArray()->size(), 2u);
    EXPECT_FALSE(card.data()["follow_num"].asString().empty());
    const Reply check = get("/api/user/check_collocation", {{"token", goddess}});
    EXPECT_EQ(check.data()["status"].asString(), "1") << "a VIP goddess is a stylist";
    EXPECT_EQ(get("/api/user/unread_num", {{"token", goddess}}).errCode(), kSuccess);
}

// The man's panel (and a goddess's chat tools, which read the same reply) count the rows of
// the lists his counters open.
TEST_F(DemoServiceTest, AMansCountersAreTheListsTheyOpen) {
    // Each man with a goddess of his.
    for (const auto& [man, hers] : std::vector<std::pair<const char*, const char*>>{
             {"1001", "13900000001"}, {"1002", "13900000003"}, {"1003", "13900000001"}}) {
        const std::string goddess = signIn(hers);
        const Reply counters = get("/api/user/boy_info", {{"uid", man}, {"token", goddess}});
        ASSERT_EQ(counters.errCode(), kSuccess) << counters.body;
        const Params his{{"uid", man}, {"token", goddess}};
        // Each number is compared with the rows of the list behind it, walked to its end. A
        // counter kept separately could drift away from its list, and this would show it for each
        // of the three men.
        EXPECT_EQ(counters.data()["buy_num"].asString(),
                  std::to_string(listedCount("/api/user/boy_buylist", his)))
            << man;
        EXPECT_EQ(counters.data()["girl_num"].asString(),
                  std::to_string(listedCount("/api/user/my_friends", his)))
            << man;
        EXPECT_EQ(counters.data()["fitting_num"].asString(),
                  std::to_string(listedCount("/api/goods/goods_like_listall", his)))
            << man;
        const Reply profile = get("/api/user/boyshow_new", his);
        EXPECT_EQ(profile.data()["goddess_num"].asString(),
                  std::to_string(profile.data()["family"].count()))
            << man;
    }
}

// A user's liked scenes and purchases are the owner's; a man's, like all his private data, also
// his goddesses' and nobody else's.
TEST_F(DemoServiceTest, LikedScenesAndPurchasesAreTheOwnersAndAMansAlsoHisGoddesses) {
    const std::string man = signIn("13800000001");
    const Reply own = get("/api/user/love", {{"token", man}});
    ASSERT_EQ(own.errCode(), kSuccess) << own.body;
    ASSERT_EQ(own.data()["list"].asArray()->size(), 2u);
    EXPECT_EQ((*own.data()["list"].asArray())[0]["sid"].asString(), "1");
    EXPECT_EQ((*own.data()["list"].asArray())[1]["sid"].asString(), "12");
    const Reply his = get("/api/user/love", {{"token", signIn("13900000005")}, {"uid", "1003"}});
    ASSERT_EQ(his.errCode(), kSuccess) << his.body << " (his goddess)";
    ASSERT_EQ(his.data()["list"].asArray()->size(), 1u);
    EXPECT_EQ((*his.data()["list"].asArray())[0]["sid"].asString(), "6");
    // Two who have nothing to do with the man: another man and a goddess he has no tie with. Both
    // are told that there is no such user.
    for (const std::string& stranger : {man, signIn("13900000009")}) {
        EXPECT_EQ(get("/api/user/love", {{"token", stranger}, {"uid", "1003"}}).errCode(),
                  kNotFound);
    }
    const Reply goddesss = get("/api/user/love", {{"token", man}, {"uid", "2002"}});
    ASSERT_EQ(goddesss.errCode(), kSuccess) << goddesss.body << " (a goddess's are no secret)";
    EXPECT_EQ(goddesss.data()["list"].count(), 2u);
    // An id that is no number is a malformed request, unlike one that is merely not open to the
    // caller.
    EXPECT_EQ(get("/api/user/love", {{"token", man}, {"uid", "x"}}).errCode(), kBadRequest);

    const Reply bought = get("/api/user/boy_buylist", {{"token", man}, {"nextpage", "0"}});
    ASSERT_EQ(bought.errCode(), kSuccess) << bought.body;
    const auto& list = *bought.data()["list"].asArray();
    ASSERT_EQ(list.size(), 3u) << "as many as his purchase counter says";
    EXPECT_EQ(list[0]["gid"].asString(), "30007") << "newest first";
    EXPECT_EQ(list[0]["nickname"].asString(), "叶知秋");
    EXPECT_EQ(bought.data()["nextpage"].asString(), "0");
    const Reply hers =
        get("/api/user/boy_buylist", {{"token", signIn("13900000003")}, {"uid", "1002"}});
    ASSERT_EQ(hers.errCode(), kSuccess) << hers.body << " (he is her fan)";
    EXPECT_EQ(hers.data()["list"].count(), 1u);
}

// A man's wardrobe is his and his goddesses': one of his goddesses, a chat between them, a
// summons of his she answered. Another man and any other goddess hear there is no such user,
// also one taking part in grabbing a summons of his.
TEST_F(DemoServiceTest, AMansPrivateDataIsForHimAndTheGoddessesHeHasARelationWith) {
    const std::string man = signIn("13800000001");
    const std::string fanOf = signIn("13900000001");     // his goddess (2001)
    // She is taking part in a summons of his, but it is not decided. Taking part is her own doing,
    // so she belongs with the strangers here.
    const std::string grabbing = signIn("13900000003");  // grabbing a summons of his (2003)
    const std::string stranger = signIn("13900000009");  // 2009: nothing with him yet
    const std::string otherMan = signIn("13800000002");
    const auto ask = [&](const char* route, const std::string& token) {
        return get(route, {{"token", token}, {"uid", "1001"}, {"nextpage", "0"}});
    };
    // All nine routes with all five callers. One route with a rule of its own would stand out, and
    // its path is in the message.
    for (const char* route : kMansPrivateRoutes) {
        for (const std::string* allowed : {&man, &fanOf}) {
            const Reply reply = ask(route, *allowed);
            EXPECT_EQ(reply.errCode(), kSuccess) << route << ": " << reply.body;
        }
        for (const std::string* refused : {&stranger, &otherMan, &grabbing}) {
            const Reply reply = ask(route, *refused);
            EXPECT_EQ(reply.errCode(), kNotFound) << route << ": " << reply.body;
        }
    }
    const Reply filter = post("/api/search/filter_lists", {{"token", stranger}, {"uuid", "1001"}});
    ASSERT_EQ(filter.errCode(), kSuccess) << filter.body;
    // The filter is open to everybody, so it is not refused. It leaves out his size, which it
    // would otherwise fill in for her.
    EXPECT_TRUE(filter.data()["boy_info"].isNothing()) << "no size for a stranger";
    EXPECT_EQ(get("/api/tools/words_add", {{"token", stranger}, {"uid", "1001"}, {"word", "好"}})
                  .errCode(),
              kNotFound);
}

// The texts and the picture for sharing, and the page the link leads to. Page and picture are
// fetched, as a link the service makes but does not serve would fail only at the person who was
// invited.
TEST_F(DemoServiceTest, TheInvitationLeadsToTheUsersInvitationPage) {
    const std::string token = signIn("13800000001");
    EXPECT_EQ(get("/api/config/index", {}).errCode(), kLoginExpired);
    const Reply invitation = get("/api/config/index", {{"token", token}});
    ASSERT_EQ(invitation.errCode(), kSuccess) << invitation.body;
    EXPECT_FALSE(invitation.data()["invite"].asString().empty());
    EXPECT_FALSE(invitation.data()["share_msg"].asString().empty());
    const std::string page = invitation.data()["share_url"].asString();
    EXPECT_EQ(page, service_->baseUrl() + "/show/ad/invite?uid=1001");
    EXPECT_EQ(client().Get(page.substr(service_->baseUrl().size()))->status, 200);
    const std::string picture = invitation.data()["share_img"].asString();
    ASSERT_TRUE(picture.starts_with(service_->baseUrl())) << picture;
    EXPECT_EQ(client().Get(picture.substr(service_->baseUrl().size()))->status, 200);
}

// The profile pages of a goddess and of a man, and her level. The lists are read at a few places
// to check single details: a show with a voice has no text, and goods he liked by himself name no
// goddess.
TEST_F(DemoServiceTest, ProfilePagesCarryTheUserFamilyAndListsAndTheGoddessHerLevel) {
    const std::string man = signIn("13800000001");
    const Reply goddess = get("/api/user/nsshow", {{"uid", "2002"}, {"token", man}});
    ASSERT_EQ(goddess.errCode(), kSuccess) << goddess.body;
    EXPECT_EQ(goddess.data()["nickname"].asString(), "叶知秋");
    EXPECT_EQ(goddess.data()["family"].asArray()->size(), 1u) << "her fan 1001";
    EXPECT_FALSE(goddess.data()["share_url"].asString().empty());
    const auto shows = goddess.data()["list"];
    ASSERT_EQ(shows.count(), 5u);
    EXPECT_EQ(shows.at(4)["sid"].asString(), "6");
    EXPECT_TRUE(shows.at(4)["voice"].asString().ends_with("/scene/voice/6.amr"));
    EXPECT_EQ(shows.at(4)["info"].asString(), "") << "a voiced show says it by voice";
    EXPECT_EQ(shows.at(2)["count"].asString(), "2");
    EXPECT_EQ(goddess.data()["nextpage"].asString(), "0");
    EXPECT_EQ(get("/api/user/nsshow", {{"uid", "9"}, {"token", man}}).errCode(), kBadRequest);

    const Reply mine = get("/api/user/boyshow_new", {{"uid", "1001"}, {"token", man}});
    ASSERT_EQ(mine.errCode(), kSuccess) << mine.body;
    EXPECT_EQ(mine.data()["family"].asArray()->size(), 2u) << "his goddesses";
    const auto liked = mine.data()["list"];
    ASSERT_EQ(liked.count(), 4u);
    EXPECT_EQ(liked.at(0)["nickname"].asString(), "叶知秋") << "the goddess who picked it";
    EXPECT_EQ(liked.at(0)["type"].asString(), "2");
    EXPECT_EQ(liked.at(3)["nickname"].asString(), "") << "liked on his own";
    EXPECT_EQ(get("/api/goods/goods_like_listall", {{"uid", "1001"}, {"token", man}})
                  .data()["list"]
                  .count(),
              4u);

    const Reply level = get("/api/user/ns_level", {{"token", signIn("13900000002")}});
    ASSERT_EQ(level.errCode(), kSuccess) << level.body;
    EXPECT_EQ(level.data()["now_level_name"].asString(), "Lv.4");
    EXPECT_EQ(level.data()["next_level_name"].asString(), "Lv.5");
    // One fan of the fifty needed is two percent.
    EXPECT_EQ(level.data()["percent"].asString(), "2") << "her one fan of the 50 of Lv.5";
}

// A man's page lists his goods, which are his fitting room's: to him and his goddesses. Anyone
// else sees him on it, without his goods, as his fitting room refuses them.
TEST_F(DemoServiceTest, AMansPageShowsHisGoodsToWhomHisFittingRoomOpens) {
    struct Case {
        const char* who;
        std::string token;
        std::size_t goods;
    };
    const Case cases[] = {
        {"himself", signIn("13800000001"), 4},
        {"his goddess", signIn("13900000001"), 4},
        {"another goddess", signIn("13900000009"), 0},
        {"another man", signIn("13800000002"), 0},
    };
    // The page itself opens for all four, with his name on it. Only the list of goods depends on
    // who asks, and it has to agree with his fitting room, which refuses outright those for whom
    // the page shows none.
    for (const Case& c : cases) {
        const Params his{{"uid", "1001"}, {"token", c.token}, {"nextpage", "0"}};
        const Reply page = get("/api/user/boyshow_new", his);
        ASSERT_EQ(page.errCode(), kSuccess) << c.who << ": " << page.body;
        EXPECT_EQ(page.data()["nickname"].asString(), "林默") << c.who;
        EXPECT_EQ(page.data()["list"].count(), c.goods) << c.who;
        EXPECT_EQ(page.data()["nextpage"].asString(), "0") << c.who;
        const Reply room = get("/api/goods/goods_like_listall", his);
        EXPECT_EQ(room.errCode(), c.goods ? kSuccess : kNotFound) << c.who;
        EXPECT_EQ(room.data()["list"].count(), c.goods) << c.who << ": the same goods";
    }
}

// The side of one goods: its page, similar goods, who bought and who liked it, how it is shared,
// and the public web page about it. The order of the steps matters little, as most of them only
// read.
TEST_F(GoodsListEndpointsTest, TheGoodsDetailSideServesOneGoodsItsNeighboursAndItsPeople) {
    const std::string man = signIn("13800000001");
    const Reply one = get("/api/goods/goods_info", {{"gid", "30001"}, {"token", man}});
    ASSERT_EQ(one.errCode(), kSuccess) << one.body;
    EXPECT_EQ(one.data()["gid"].asString(), "30001");
    EXPECT_EQ(one.data()["uid"].asString(), "2001") << "the goddess of its scene";
    EXPECT_EQ(one.data()["info"].asString(), "通勤百搭，面料很舒服")
        << "her comment, not her intro";
    EXPECT_EQ(get("/api/goods/goods_info", {{"gid", "1"}, {"token", man}}).errMsg(),
              "没有这件商品");
    EXPECT_EQ(
        get("/api/home/get_scene_one", {{"sid", "2"}, {"token", man}}).data()["gid"].asString(),
        "30002");

    const Reply similar = get("/api/goods/goods_almost", {{"gid", "30001"}, {"token", man}});
    ASSERT_EQ(similar.errCode(), kSuccess) << similar.body;
    ASSERT_FALSE(similar.data()["list"].asArray()->empty());
    for (const sys::Value& goods : *similar.data()["list"].asArray()) {
        EXPECT_NE(goods["gid"].asString(), "30001");
    }
    const Reply bought = get("/api/user/boy_buylist", {{"uid", ""}, {"token", man}});
    ASSERT_EQ(bought.errCode(), kSuccess) << bought.body;
    EXPECT_EQ(bought.data()["list"].asArray()->size(), 3u);
    EXPECT_EQ(bought.data()["list"].at(0)["uid"].asString(), "2002") << "the newest first";
    // The likers as one caller sees them. Two goddesses' likes show to everybody; a man's only to
    // himself and to those his data is open to, so he and the goddess get different lists.
    const auto likersSeenBy = [&](const std::string& token) {
        std::vector<std::string> uids;
        const Reply likers = get("/api/home/goodsLovePerson", {{"gid", "30001"}, {"token", token}});
        for (const auto& user : *likers.data()["list"].asArray()) {
            uids.push_back(user["uid"].asString());
        }
        return uids;
    };
    EXPECT_EQ(likersSeenBy(man), (std::vector<std::string>{"1001", "2002", "2003"}))
        << "another man's likes are his";
    EXPECT_EQ(likersSeenBy(signIn("13900000003")),
              (std::vector<std::string>{"1002", "2002", "2003"}))
        << "her fan's likes are open to her";
    const Reply share =
        get("/api/config/share_convert",
            {{"gids", "30001,30003"}, {"type", "1"}, {"goddess_uid", ""}, {"token", man}});
    EXPECT_EQ(share.data()["share_title"].asString(), "我喜欢这2件，帮我挑一件吧");

    const std::string goddess = signIn("13900000001");
    EXPECT_EQ(
        get("/api/goods/scene_goods_list", {{"token", goddess}}).data()["list"].asArray()->size(),
        5u);
    ASSERT_EQ(get("/api/goods/goods_collection", {{"gid", "30005"}, {"token", goddess}}).errCode(),
              kSuccess);
    // The goods she has just collected come first in her collection.
    EXPECT_EQ(get("/api/goods/ns_collection_list", {{"token", goddess}})
                  .data()["list"]
                  .at(0)["gid"]
                  .asString(),
              "30005");

    const Reply page = replyOf(client().Get("/show/ad/detail?gid=30001"));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("纯棉圆领白色T恤"), std::string::npos);
    // The page for goods that do not exist is a 404, also on the web, and not a page with empty
    // fields.
    EXPECT_EQ(replyOf(client().Get("/show/ad/detail?gid=1")).status, 404);
    EXPECT_EQ(replyOf(client().Get("/show/promo/spring")).status, 200) << "the other pages stay";
}

// One goddess's show of these goods cannot be liked, as the seeds say. The refusal depends on the
// pair: the same goods picked by another goddess are accepted, and taking a like back is always
// possible.
TEST_F(GoodsListEndpointsTest, TheSeededUnlikableGoodsIsRefusedInItsGoddesssPicksOnly) {
    const std::string man = signIn("13800000001");
    EXPECT_EQ(post("/api/goods/goods_like",
                   {{"uid", "2001"}, {"gid", "30008"}, {"islike", "1"}, {"token", man}})
                  .errMsg(),
              "这件商品暂时不能喜欢");
    // Two goods in one request, of which the second is refused. The first must not be collected
    // either, which the next check looks up.
    EXPECT_EQ(get("/api/goods/goods_collection",
                  {{"gid", "30005,30008"}, {"uid", "2001"}, {"token", man}})
                  .errCode(),
              kBadRequest);
    EXPECT_EQ(
        get("/api/goods/goods_info", {{"gid", "30005"}, {"token", man}}).data()["fav"].asString(),
        "0")
        << "a refused collect keeps none of its goods";
    EXPECT_EQ(post("/api/goods/goods_like",
                   {{"uid", "2001"}, {"gid", "30008"}, {"islike", "0"}, {"token", man}})
                  .errCode(),
              kSuccess);
    EXPECT_EQ(
        get("/api/goods/goods_collection", {{"gid", "30008"}, {"uid", "2002"}, {"token", man}})
            .errCode(),
        kSuccess)
        << "another goddess's show of it is liked";
}

// The feed mixes three kinds of entry and tells them apart by type: 1 is an omnibus and 2 the
// offer, which stands second. The offer runs out at a fixed moment, so its remaining time is at
// most ten minutes.
TEST_F(DemoServiceTest, TheNewestFeedMixesOmnibusesAnOfferAndPostsAndOffersEndOnTheGrid) {
    const std::string man = signIn("13800000001");
    const Reply feed = get("/api/user/new_home", {{"token", man}, {"nextpage", "0"}, {"time", ""}});
    ASSERT_EQ(feed.errCode(), kSuccess) << feed.body;
    const sys::ArrayPtr list = feed.data()["list"].asArray();
    ASSERT_EQ(list->size(), 8u) << "five omnibuses, two posts and the offer";
    EXPECT_EQ((*list)[0]["type"].asInt(), 1);
    EXPECT_EQ((*list)[0]["content"]["jid"].asString(), "5") << "newest first";
    EXPECT_EQ((*list)[1]["type"].asInt(), 2);
    const std::int64_t timeout =
        sys::TextNumbers::integerValue((*list)[1]["content"]["timeout"].asString());
    EXPECT_GT(timeout, 0);
    EXPECT_LE(timeout, 600);
    EXPECT_EQ(feed.data()["nextpage"].asString(), "0");
    EXPECT_FALSE(feed.data()["time"].asString().empty());

    const Reply offer = get("/api/user/ns_teacher", {{"token", man}});
    // The clock does not move between the two requests, so both have to name the same number of
    // seconds.
    EXPECT_EQ(offer.data()["timeout"].asString(), std::to_string(timeout));
    EXPECT_EQ(get("/api/pub/teacher_statist", {{"token", man}, {"uid", "2001"}}).errCode(),
              kSuccess);
}

// The home's scene row has five pictures: every seeded goddess brings five scenes to fill it.
TEST_F(DemoServiceTest, EverySeededGoddessFillsHerSceneRow) {
    const std::string man = signIn("13800000001");
    std::vector<std::string> goddesses;
    std::string cursor = "0";
    std::string time;
    do {
        // The time that came with the first page is sent along with the next, together with the
        // cursor, so the pages belong to one view of the list.
        const Reply page =
            get("/api/home/scene_lists", {{"token", man}, {"nextpage", cursor}, {"time", time}});
        ASSERT_EQ(page.errCode(), kSuccess) << page.body;
        for (const sys::Value& row : *page.data()["list"].asArray()) {
            goddesses.push_back(row["uid"].asString());
            EXPECT_EQ(row["goods_list"].count(), 5u) << "goddess " << row["uid"].asString();
        }
        cursor = page.data()["nextpage"].asString();
        time = page.data()["time"].asString();
    } while (cursor != "0");
    EXPECT_EQ(goddesses, (std::vector<std::string>{"2006", "2005", "2004", "2003", "2002", "2001"}))
        << "the latest poster first";
}

// A cursor past the end, up to the largest number, is an empty last page: no cursor of a
// client's can wrap the next one around.
TEST_F(DemoServiceTest, ACursorPastTheEndIsAnEmptyLastPage) {
    const std::string man = signIn("13800000001");
    for (const char* path : {"/api/user/new_home", "/api/user/search"}) {
        // The middle number is ten below the largest 64-bit number, so adding a page of ten still
        // fits; with the largest it would overflow. Both must give an empty page with the cursor
        // "0".
        for (const char* cursor : {"50", "9223372036854775797", "9223372036854775807"}) {
            const Reply page = get(path, {{"token", man}, {"nextpage", cursor}, {"time", ""}});
            ASSERT_EQ(page.errCode(), kSuccess) << path << " " << cursor << ": " << page.body;
            EXPECT_EQ(page.data()["list"].count(), 0u) << path << " " << cursor;
            EXPECT_EQ(page.data()["nextpage"].asString(), "0") << path << " " << cursor;
        }
        // One more than the largest 64-bit number. It cannot be read, so it is refused, unlike
        // those that are merely too far along.
        EXPECT_EQ(get(path, {{"token", man}, {"nextpage", "9223372036854775808"}}).errCode(),
                  kBadRequest)
            << path << ": not a number the service takes";
    }
}

// Several tags have to be met together: two omnibuses have the first of them, and none has it
// along with the fourth case's other tag. Opening one shows its goods, tags and whether the caller
// has collected it.
TEST_F(DemoServiceTest, OmnibusesAreListedByEveryChosenTagAndShownWithTheirGoods) {
    const std::string goddess = signIn("13900000001");
    const Reply kinds = get("/api/home/nv_chosen_kind", {{"token", goddess}});
    ASSERT_EQ(kinds.data()["list"].asArray()->size(), 4u);
    EXPECT_EQ((*kinds.data()["list"].asArray())[0]["name"].asString(), "通勤");
    struct Case {
        const char* tags;
        std::vector<std::string> jids;
    };
    for (const Case& c : {Case{"", {"5", "4", "3", "2", "1"}}, Case{"通勤", {"5", "1"}},
                          Case{"休闲,运动", {"4"}}, Case{"通勤,约会", {}}}) {
        const Reply page =
            get("/api/home/chosen_list", {{"token", goddess}, {"tags", c.tags}, {"nextpage", ""}});
        ASSERT_EQ(page.errCode(), kSuccess) << page.body;
        std::vector<std::string> jids;
        for (const sys::Value& omnibus : *page.data()["list"].asArray())
            jids.push_back(omnibus["jid"].asString());
        EXPECT_EQ(jids, c.jids) << c.tags;
    }

    const Reply detail =
        get("/api/home/get_one_chosen", {{"token", goddess}, {"jid", "1"}, {"nextpage", "0"}});
    ASSERT_EQ(detail.errCode(), kSuccess) << detail.body;
    EXPECT_EQ(detail.data()["nickname"].asString(), "苏小暖");
    EXPECT_EQ(detail.data()["tag"].asArray()->size(), 3u);
    EXPECT_EQ(detail.data()["list"].asArray()->size(), 6u);
    EXPECT_EQ((*detail.data()["list"].asArray())[0]["gid"].asString(), "30001");
    EXPECT_EQ(detail.data()["fav"].asString(), "0");
    ASSERT_EQ(get("/api/goods/goods_collection", {{"token", goddess}, {"jid", "1"}}).errCode(),
              kSuccess);
    EXPECT_EQ(get("/api/home/get_one_chosen", {{"token", goddess}, {"jid", "1"}})
                  .data()["fav"]
                  .asString(),
              "1");
    EXPECT_EQ(get("/api/home/get_one_chosen", {{"token", goddess}, {"jid", "99"}}).errCode(),
              kNotFound);
    EXPECT_EQ(get("/api/goods/get_feed", {{"token", goddess}}).data()["list"].asArray()->size(),
              2u);
}

// Nine goddesses, with the one who has most fans in front. The second route tells a goddess
// whether she is to be shown her own standing, and for this one the answer is no.
TEST_F(DemoServiceTest, TheRankListPutsTheGoddessWithMostFansFirst) {
    const std::string man = signIn("13800000001");
    const Reply rank = get("/api/home/nvshen_tuijian", {{"token", man}, {"nextpage", "0"}});
    ASSERT_EQ(rank.errCode(), kSuccess) << rank.body;
    EXPECT_EQ(rank.data()["list"].asArray()->size(), 9u);
    EXPECT_EQ((*rank.data()["list"].asArray())[0]["uid"].asString(), "2001");
    const std::string goddess = signIn("13900000002");
    EXPECT_EQ(
        get("/api/relation/check_percentage", {{"token", goddess}}).data()["status"].asString(),
        "0");
}

// What a goddess's chat tools show about a man. The uid names him, and the token is hers, so each
// reply must be about him; his counters are compared with the lists they stand for.
TEST_F(DemoServiceTest, AGoddesssChatToolsReadTheManAndTagHimOnce) {
    const std::string goddess = signIn("13900000001");
    const Reply counters = get("/api/user/boy_info", {{"token", goddess}, {"uid", "1001"}});
    EXPECT_EQ(counters.data()["buy_num"].asString(), "3") << "the man asked about, not the caller";
    const Reply room = get("/api/goods/goods_like_listall",
                           {{"token", goddess}, {"uid", "1001"}, {"nextpage", "0"}});
    EXPECT_EQ(counters.data()["fitting_num"].asString(),
              std::to_string(room.data()["list"].count()))
        << "as many as his fitting room lists";

    const Reply tools = get("/api/tools/get_boyinfo", {{"token", goddess}, {"uid", "1001"}});
    ASSERT_EQ(tools.errCode(), kSuccess) << tools.body;
    std::vector<std::string> rows;
    for (const sys::Value& row : *tools.data().asArray())
        rows.push_back(row["type"].asString() + row["finish"].asString());
    EXPECT_EQ(rows, (std::vector<std::string>{"21", "11", "31", "41"}));
    EXPECT_EQ(get("/api/tools/get_boyinfo", {{"token", goddess}, {"uid", "99"}}).errCode(),
              kNotFound);

    const auto album = [&] {
        return get("/api/tools/barrage", {{"token", goddess}, {"uid", "1001"}}).data();
    };
    EXPECT_EQ(album()["photos"].count(), 2u);
    EXPECT_EQ(album()["tags"].count(), 10u);
    EXPECT_EQ(album()["words"].count(), 2u);
    const Params word{{"token", goddess}, {"uid", "1001"}, {"se_uid", "1002"}, {"word", "高冷"}};
    EXPECT_EQ(get("/api/tools/words_add", word).errCode(), kSuccess);
    // The same word for the same man a second time is refused. The album shows it once, behind the
    // two seeded ones.
    EXPECT_EQ(get("/api/tools/words_add", word).errCode(), kBadRequest) << "once per man";
    EXPECT_EQ(album()["words"].at(2).asString(), "高冷");
}

// A goddess gives one man at most fifty tag words; another goddess has her own fifty.
TEST_F(DemoServiceTest, AGoddessGivesAManAtMostFiftyWords) {
    const std::string goddess = signIn("13900000001");
    const auto give = [&](const std::string& token, const std::string& word) {
        return get("/api/tools/words_add", {{"token", token}, {"uid", "1001"}, {"word", word}});
    };
    const std::int64_t seeded =
        stored("SELECT COUNT(*) AS n FROM tool_words WHERE uid = 1001 AND se_uid = 2001");
    ASSERT_GT(seeded, 0);
    // The words differ in their number, because the same word twice would be refused for that
    // reason and never reach the limit.
    for (std::int64_t i = seeded; i < 50; ++i) {
        const Reply kept = give(goddess, "词" + std::to_string(i));
        ASSERT_EQ(kept.errCode(), kSuccess) << i << ": " << kept.body;
    }
    const Reply refused = give(goddess, "再来一个");
    EXPECT_EQ(refused.errCode(), kBadRequest) << refused.body;
    EXPECT_FALSE(refused.errMsg().empty());
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM tool_words WHERE uid = 1001 AND se_uid = 2001"),
              50);
    EXPECT_EQ(give(signIn("13900000002"), "再来一个").errCode(), kSuccess)
        << "his other goddess counts alone";
}

// Only what a role can do in the app is accepted: goddesses publish and tag, men are tagged,
// and a like is credited to a goddess for goods of the catalogue.
TEST_F(DemoServiceTest, EachRoleDoesOnlyWhatItDoesInTheApp) {
    const std::string man = signIn("13800000001");
    const std::string otherMan = signIn("13800000002");
    const std::string goddess = signIn("13900000001");
    const std::string nineGoods = "30001,30002,30003,30004,30005,30006,30007,30009,30010";
    const std::string tenCharacters = "这九件都很适合春天穿";
    const auto collected = [&] {
        // The size of the man's collection, read through a list that needs no role, so that
        // refused likes can be shown to have left no trace.
        return get("/api/goods/ns_collection_list", {{"token", man}}).data()["list"].count();
    };
    const std::size_t collectedBefore = collected();
    const struct {
        const char* what;
        Reply reply;
        // All the requests are sent while the table is built; the codes are compared afterwards.
        // Wrong roles are bad requests, and goods or omnibuses that do not exist are not found,
        // even when only one of several is wrong.
        std::int64_t code;
    } cases[] = {
        {"a man tags a man",
         get("/api/tools/words_add", {{"token", otherMan}, {"uid", "1001"}, {"word", "帅"}}),
         kBadRequest},
        {"a man publishes a scene",
         post("/api/product/add_goods",
              {{"token", man}, {"gid", "30001"}, {"info", "这件很好看，我自己也想要一件"}}),
         kBadRequest},
        {"a man publishes nine goods",
         post("/api/goods/feed_add", {{"token", man},
                                      {"gid", nineGoods},
                                      {"title", tenCharacters},
                                      {"num", "1"},
                                      {"point", "1"}}),
         kBadRequest},
        {"a like credited to a man",
         get("/api/goods/goods_collection", {{"token", man}, {"gid", "30003"}, {"uid", "1002"}}),
         kBadRequest},
        {"a like credited to nobody known",
         get("/api/goods/goods_collection", {{"token", man}, {"gid", "30003"}, {"uid", "9999"}}),
         kBadRequest},
        {"goods that do not exist",
         get("/api/goods/goods_collection", {{"token", man}, {"gid", "30003,99999"}}), kNotFound},
        {"an omnibus that does not exist",
         get("/api/goods/goods_collection", {{"token", man}, {"jid", "999"}}), kNotFound},
        {"a pick's like of goods that do not exist",
         post("/api/goods/goods_like",
              {{"token", man}, {"uid", "2001"}, {"gid", "99999"}, {"islike", "1"}}),
         kNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.reply.errCode(), c.code) << c.what << ": " << c.reply.body;
    }
    EXPECT_EQ(collected(), collectedBefore) << "nothing refused reached his collection";
    EXPECT_EQ(get("/api/tools/words_add", {{"token", goddess}, {"uid", "1001"}, {"word", "帅"}})
                  .errCode(),
              kSuccess)
        << "his goddess tags him";
    EXPECT_EQ(
        get("/api/goods/goods_collection", {{"token", man}, {"gid", "30003"}, {"uid", "2001"}})
            .errCode(),
        kSuccess);
    // One more than before: the like with a real goddess and real goods is the only one that was
    // taken.
    EXPECT_EQ(collected(), collectedBefore + 1) << "the like taken is in his collection";
}

// A nine-cell post's goods are nine goods of the catalogue, kept under their ids: one goods
// spelled twice is the same goods twice.
TEST_F(DemoServiceTest, ANineCellPostKeepsItsGoodsUnderTheirIds) {
    const std::string goddess = signIn("13900000001");
    const auto publish = [&](const std::string& gids) {
        return post("/api/goods/feed_add", {{"token", goddess},
                                            {"gid", gids},
                                            {"title", "这九件都很适合春天穿"},
                                            {"num", "0"},
                                            {"point", "0"}});
    };
    // The first two ids are one goods in two spellings. Compared as text they would be nine
    // different ones, and the post would show one of them twice.
    const Reply twice = publish("30001,030001,30003,30004,30005,30006,30007,30009,30010");
    EXPECT_EQ(twice.errCode(), kBadRequest) << twice.body;
    EXPECT_EQ(twice.errMsg(), "商品不能重复");
    // Two ids are written with zeros in front. The post is accepted, and the row has to hold them
    // in their plain form, in the order they were given.
    const Reply spelled = publish("030001,30002,30003,30004,30005,30006,30007,30009,0030010");
    ASSERT_EQ(spelled.errCode(), kSuccess) << spelled.body;
    EXPECT_EQ(stored("SELECT COUNT(*) AS n FROM nine_posts WHERE uid = 2001 AND gids ="
                     " '30001,30002,30003,30004,30005,30006,30007,30009,30010'"),
              1);
}

// A goddess pays her nine-cell post's red packets from her points, with no count or points so
// large that their product wraps around.
TEST_F(DemoServiceTest, NineCellRedPacketsArePaidFromTheGoddesssPoints) {
    const std::string goddess = signIn("13900000001");
    const auto points = [&] {
        return get("/api/user/check_collocation", {{"token", goddess}}).data()["point"].asString();
    };
    const auto publish = [&](const std::string& bags, const std::string& each) {
        return post("/api/goods/feed_add", {{"token", goddess},
                                            {"gid",
                                             "30001,30002,30003,30004,30005,30006,30007,"
                                             "30009,30010"},
                                            {"title", "这九件都很适合春天穿"},
                                            {"num", bags},
                                            {"point", each}});
    };
    ASSERT_EQ(points(), "120");
    // The first product is 2 to the power of 64, which wraps around to 0 in 64 bits, and the
    // second is just above the largest signed number and would turn negative. Either would look
    // affordable. 121 is one point more than she has.
    for (const auto& [bags, each] :
         std::vector<std::pair<std::string, std::string>>{{"4294967296", "4294967296"},
                                                          {"3037000500", "3037000500"},
                                                          {"1", "121"},
                                                          {"-1", "5"},
                                                          {"x", "5"}}) {
        const Reply refused = publish(bags, each);
        EXPECT_EQ(refused.errCode(), kBadRequest) << bags << " x " << each << ": " << refused.body;
    }
    EXPECT_EQ(points(), "120") << "nothing refused was taken";
    // Two packets of five points take ten from the 120.
    ASSERT_EQ(publish("2", "5").errCode(), kSuccess);
    EXPECT_EQ(points(), "110");
    EXPECT_EQ(get("/api/user/nv_user_list", {{"token", goddess}}).data()["point_count"].asString(),
              "110")
        << "her panel shows the same points";
    EXPECT_EQ(publish("1", "111").errMsg(), "积分不足") << "what is left is what she can give";

    // An edit pays only the difference.
    const std::string fid = get("/api/goods/get_feed", {{"token", goddess}, {"nextpage", "0"}})
                                .data()["list"]
                                .at(0)["fid"]
                                .asString();
    // The edit asks for four packets of five, which are twenty points. Ten are already held by the
    // post, so ten more are taken and 100 remain.
    ASSERT_EQ(post("/api/goods/feed_save", {{"token", goddess},
                                            {"fid", fid},
                                            {"gid",
                                             "30001,30002,30003,30004,30005,30006,30007,"
                                             "30009,30010"},
                                            {"title", "这九件都很适合春天穿"},
                                            {"num", "4"},
                                            {"point", "5"}})
                  .errCode(),
              kSuccess);
    EXPECT_EQ(points(), "100");
}

// An edit gives back what the post's red packets still hold, never a packet already won: a
// goddess who shared her own post and took its packets back had them twice.
TEST_F(DemoServiceTest, AnEditOfANineCellPostGivesBackOnlyThePacketsNotWon) {
    const std::string goddess = signIn("13900000001");
    const std::string man = signIn("13800000001");
    const auto points = [&] {
        return get("/api/user/check_collocation", {{"token", goddess}}).data()["point"].asString();
    };
    // Publishes or saves the same post with another number of packets. To save, it needs the
    // post's id and takes the newest one, which is the post just made. The points for each packet
    // are always five.
    const auto packets = [&](const char* path, const std::string& bags) {
        Params params{{"token", goddess},
                      {"gid", "30001,30002,30003,30004,30005,30006,30007,30009,30010"},
                      {"title", "这九件都很适合春天穿"},
                      {"num", bags},
                      {"point", "5"}};
        if (std::string_view(path) == "/api/goods/feed_save") {
            params.emplace_back("fid",
                                get("/api/goods/get_feed", {{"token", goddess}, {"nextpage", "0"}})
                                    .data()["list"]
                                    .at(0)["fid"]
                                    .asString());
        }
        return post(path, params).errCode();
    };
    ASSERT_EQ(points(), "120");
    ASSERT_EQ(packets("/api/goods/feed_add", "2"), kSuccess);
    const std::string fid = get("/api/goods/get_feed", {{"token", goddess}, {"nextpage", "0"}})
                                .data()["list"]
                                .at(0)["fid"]
                                .asString();
    const auto share = [&](const std::string& token) {
        ASSERT_EQ(get("/api/config/feed_share", {{"token", token}, {"fid", fid}}).errCode(),
                  kSuccess);
    };
    // The steps are functions and not finished replies, because each one builds on the state the
    // last has left. They run in the order of the table.
    const struct {
        std::function<void()> step;
        const char* points;
        const char* what;
    } cases[] = {
        {[&] {}, "110", "two packets of 5 held"},
        {[&] { share(goddess); }, "115", "she wins one herself"},
        {[&] { ASSERT_EQ(packets("/api/goods/feed_save", "0"), kSuccess); }, "120",
         "the one left comes back"},
        {[&] { ASSERT_EQ(packets("/api/goods/feed_save", "3"), kSuccess); }, "110",
         "two more to win after her share"},
        {[&] { share(man); }, "110", "he wins one"},
        {[&] { ASSERT_EQ(packets("/api/goods/feed_save", "1"), kSuccess); }, "115",
         "the one not won comes back"},
        {[&] { ASSERT_EQ(packets("/api/goods/feed_save", "0"), kSuccess); }, "115",
         "nothing left to give back"},
    };
    for (const auto& c : cases) {
        c.step();
        EXPECT_EQ(points(), c.points) << c.what;
    }
}

// What the app shows as earned (the daily sign-in's and a share's points animations, an opened
// red packet's points) joins the balance her panel shows.
TEST_F(DemoServiceTest, EarnedPointsJoinTheGoddesssBalance) {
    const std::string goddess = signIn("13900000002");
    const auto balance = [&] {
        return get("/api/user/nv_user_list", {{"token", goddess}}).data()["point_count"].asString();
    };
    // The points are followed over the whole test: 120 at the start, 5 for signing in, 5 for a
    // share and 50 for a packet of 5 yuan make 180.
    ASSERT_EQ(balance(), "120");
    const Reply online = get("/api/tools/call_appstate", {{"token", goddess}, {"type", "online"}});
    ASSERT_EQ(online.json["common"]["point"].asString(), "5") << online.body;
    EXPECT_EQ(balance(), "125") << "the daily sign-in";
    get("/api/tools/call_appstate", {{"token", goddess}, {"type", "online"}});
    EXPECT_EQ(balance(), "125") << "once a day";

    // Shared twice with the same number expected. Only the first share wins a packet of the post;
    // the second succeeds without one.
    for (const char* expected : {"130", "130"}) {
        const Reply shared = get("/api/config/feed_share", {{"token", goddess}, {"fid", "1"}});
        ASSERT_EQ(shared.errCode(), kSuccess) << shared.body;
        EXPECT_EQ(balance(), expected) << "a share wins the post's points once: " << shared.body;
    }

    const std::string man = signIn("13800000001");
    const Reply paid =
        get("/callback/pay/pay_lists",
            {{"token", man}, {"uid", "2002"}, {"price", "5.0"}, {"type", "3"}, {"nonce", "n1"}});
    ASSERT_EQ(paid.errCode(), kSuccess) << paid.body;
    const std::string order = paid.data()["order_id"].asString();
    // The packet has to be reported sent before she can open it, and the points are hers only when
    // she does.
    ASSERT_EQ(get("/callback/pay/send_success", {{"token", man}, {"order_id", order}}).errCode(),
              kSuccess);
    ASSERT_EQ(
        get("/callback/pay/accept_order", {{"token", goddess}, {"order_id", order}}).errCode(),
        kSuccess);
    EXPECT_EQ(balance(), "180") << "ten points a yuan";
    EXPECT_EQ(get("/api/user/check_collocation", {{"token", goddess}}).data()["point"].asString(),
              "180");
}

// Her side panel's points mall is a page the service serves.
TEST_F(DemoServiceTest, TheGoddesssPointsMallLinkOpensItsPage) {
    const std::string goddess = signIn("13900000001");
    // The address comes from the reply and is then fetched from the service itself, so the link
    // and the page cannot drift apart.
    const std::string link =
        get("/api/user/nv_user_list", {{"token", goddess}}).data()["linkwebview"].asString();
    ASSERT_TRUE(link.starts_with(service_->baseUrl() + "/show/")) << link;
    const auto page = client().Get(link.substr(service_->baseUrl().size()));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << link;
    EXPECT_NE(page->body.find("<title>积分商城</title>"), std::string::npos) << page->body;
}

// Every stored text has a length fitting its use and every route a body fitting what it takes;
// what outside values reach the log is cut.
TEST_F(DemoServiceTest, LongTextsAreRefusedAndTheLogStaysShort) {
    const std::string goddess = signIn("13900000001");
    // Below the 8 MB a body may have in general, so the refusal comes from the smaller limit of
    // form routes, before anything is read as a title.
    const std::string huge(7 * 1024 * 1024, 'x');
    const Reply room = post("/api/fitting_room/install", {{"token", goddess}, {"title", huge}});
    EXPECT_EQ(room.status, 413) << "a 7 MB title is no form";
    EXPECT_EQ(room.errCode(), kTooLarge);
    const std::string nineGoods = "30001,30002,30003,30004,30005,30006,30007,30009,30010";
    const std::string longText(10'000, 'y');
    // One text for each place where a text is kept. All but one have ten thousand characters; the
    // note of a red packet is only one over its limit of thirty.
    const struct {
        const char* what;
        Reply reply;
    } refused[] = {
        {"a room's title",
         post("/api/fitting_room/install", {{"token", goddess}, {"title", longText}})},
        {"a nine-cell title", post("/api/goods/feed_add", {{"token", goddess},
                                                           {"gid", nineGoods},
                                                           {"title", longText},
                                                           {"num", "1"},
                                                           {"point", "1"}})},
        {"a device", post("/api/user/user_extend", {{"token", goddess}, {"minfo", longText}})},
        {"a place", post("/api/user/edit", {{"token", goddess}, {"location", longText}})},
        {"a red packet's note", get("/callback/pay/pay_lists", {{"token", signIn("13800000001")},
                                                                {"uid", "2001"},
                                                                {"price", "1"},
                                                                {"type", "3"},
                                                                {"msg", std::string(31, 'm')},
                                                                {"nonce", "n1"}})},
        {"a report", post("/api/goods/tbcount", {{"token", goddess}, {"tb_oid", longText}})},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(c.reply.errCode(), kBadRequest) << c.what << ": " << c.reply.body.substr(0, 200);
    }
    const Reply device =
        post("/api/user/user_extend", {{"token", goddess}, {"minfo", std::string(150, 'z')}});
    ASSERT_EQ(device.errCode(), kSuccess) << device.body;
    for (const std::string& line : log_->lines()) {
        // The bound of a log line and a little for what stands around it. The requests above
        // carried long values, and none of them may show up in full.
        EXPECT_LE(line.size(), kMaxLogLineBytes + 100) << line.substr(0, 100);
    }

    // Whatever a handler logs, a line stays short.
    writeLog("value " + longText);
    // The line was "value " and ten thousand letters, 10,006 bytes in all. It is cut, and the
    // original length is noted, so a reader can see that something was left out.
    EXPECT_TRUE(log_->contains("(10006 bytes)"));
    EXPECT_FALSE(log_->contains(longText.substr(0, kMaxLogLineBytes + 1)));
}

}  // namespace
}  // namespace demoservice
