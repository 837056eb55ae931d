// The demo service's two throughput routes ("/api/pub/version" and "/callback/pay/pay_type")
// served by a bare cpp-httplib server doing the same work, for scripts/bench-demo-service:
// the signature checked over the plain parameters, the token looked up, the same SQL in the same
// kind of transaction on the same store, the same reply byte for byte and the same log line.
// Beside them two stored pictures (8 MB and 20 KB), which the bare server sends from memory.
//
//   drapolix_bare_demo_service prepare DIR   seeds a store in DIR, signs the seeded man in,
//                                            uploads his two pictures and prints the two
//                                            routes' signed targets and the pictures' paths,
//                                            a line each
//   drapolix_bare_demo_service add-files DIR COUNT
//                                            keeps COUNT more 8 MB pictures, each of its own
//                                            bytes, as uploads of the store in DIR (prepared
//                                            first) and prints their paths, a line each
//   drapolix_bare_demo_service into-pieces DIR
//                                            moves every upload of the store in DIR that lies
//                                            beside it into pieces of the store, where a service
//                                            before larger files lay beside it reads them
//   drapolix_bare_demo_service serve DIR     serves them on a free port of 127.0.0.1, printing
//                                            its base URL first, and the purchase report
//                                            ("/api/goods/tbcount"); stops on SIGINT or SIGTERM
//   drapolix_bare_demo_service add-men DIR COUNT
//                                            adds COUNT men, signed in, to the store in DIR and
//                                            prints their numbers and tokens, a line each
//   drapolix_bare_demo_service add-reports DIR COUNT
//                                            adds COUNT purchase and visit reports of the men
//   drapolix_bare_demo_service drive WHAT URL MEN FIRST COUNT [LOG]
//                                            sends COUNT reports, payments or sign-ins (WHAT:
//                                            report, payment, sign-in) to URL one after another,
//                                            for the men of the file MEN from the FIRST on, and
//                                            prints how many and their latency (BareWrites.h)
//
// The signing salt is the setting "signing_salt", as for the service.
#include <httplib.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/demoservice/BareWrites.h"
#include "bench/demoservice/BenchServer.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PercentEscape.h"
#include "tools/demoservice/ApiReply.h"
#include "tools/demoservice/DemoService.h"
#include "tools/demoservice/RandomHex.h"
#include "tools/demoservice/ReplyBytes.h"
#include "tools/demoservice/RequestSignature.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/SessionTokens.h"
#include "tools/demoservice/Store.h"
#include "tools/demoservice/StorePool.h"
#include "tools/demoservice/StoredFiles.h"
#include "tools/demoservice/endpoints/AppSettings.h"
#include "tools/demoservice/endpoints/Money.h"

namespace {

using demoservice::RequestSignature;
using demoservice::Store;

constexpr const char* kMobile = "13800000001";
// The balance the pay screen starts from, as the service counts it.
constexpr std::int64_t kStartingBalanceFen = 200 * 100;
// The pictures: an 8 MB avatar (the upload's form around it within the body limit) and a
// 20 KB photo.
constexpr std::size_t kLargePicture = 8 * 1024 * 1024 - 4096;
constexpr std::size_t kSmallPicture = 20 * 1024;

std::string picture(std::size_t size) {
    std::string bytes = "\xFF\xD8\xFF\xE0";
    bytes.reserve(size);
    while (bytes.size() < size) bytes += static_cast<char>('a' + bytes.size() % 26);
    return bytes;
}

// The path ("/upload/...") of an upload's URL in an edit's reply.
std::string uploadPath(const httplib::Result& reply, const char* field) {
    if (!reply) return {};
    const std::string url =
        sys::Json::decode(reply->body).value_or(sys::Value())["data"][field].asString();
    const auto at = url.find("/upload/");
    return at == std::string::npos ? std::string() : url.substr(at);
}

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string encodedQuery(const std::vector<std::pair<std::string, std::string>>& params) {
    std::string text;
    for (const auto& [key, value] : params) {
        text += (text.empty() ? "" : "&") + key + "=" + sys::percentEscape(value, "-._~");
    }
    return text;
}

// A path with the parameters the app sends and their signature.
std::string signedTarget(const std::string& path,
                         std::vector<std::pair<std::string, std::string>> params) {
    RequestSignature::Plain plain(params.begin(), params.end());
    params.emplace_back("s", *RequestSignature(sys::Config::shared().signingSalt()).sign(plain));
    return path + "?" + encodedQuery(params);
}

int prepare(const std::filesystem::path& folder) {
    sys::Log::Capture log;  // the code is read from the service's log
    const std::string salt = sys::Config::shared().signingSalt();
    demoservice::DemoService::Options options;
    options.dataFolder = folder;
    options.reset = true;
    options.signingSalt = salt;
    demoservice::DemoService service(std::move(options));
    const RequestSignature signature(salt);
    httplib::Client client("127.0.0.1", service.port());
    const auto s = signature.signTwice({{"mobile", kMobile}}, {"mobile"});
    client.Post("/api/user/code", encodedQuery({{"mobile", kMobile}, {"s", *s}}),
                "application/x-www-form-urlencoded");
    std::string code;
    for (const std::string& line : log.lines()) {
        if (line.starts_with(std::string("code for ") + kMobile))
            code = line.substr(line.size() - 6);
    }
    const auto login =
        client.Post("/api/user/mobile_login",
                    encodedQuery({{"mobile", kMobile},
                                  {"code", code},
                                  {"s", *signature.sign({{"mobile", kMobile}, {"code", code}})}}),
                    "application/x-www-form-urlencoded");
    const std::string token =
        login ? sys::Json::decode(login->body).value_or(sys::Value())["data"]["token"].asString()
              : std::string();
    if (token.empty()) {
        std::fprintf(stderr, "drapolix_bare_demo_service: the seeded man could not sign in\n");
        return 1;
    }
    const std::vector<std::pair<std::string, std::string>> appParams{
        {"device_os", "ios"}, {"sys_ver", "8.1"}, {"version", "1.0.0"}};
    std::vector<std::pair<std::string, std::string>> withToken = appParams;
    withToken.emplace_back("token", token);
    const std::string signedToken = *signature.sign({{"token", token}});
    std::vector<std::string> pictures;
    for (const auto& [field, size] :
         {std::pair{"avatar", kLargePicture}, {"photo", kSmallPicture}}) {
        httplib::MultipartFormDataItems form{{"token", token, "", ""}, {"s", signedToken, "", ""}};
        form.push_back({field, picture(size), "a.jpg", "image/jpeg"});
        pictures.push_back(uploadPath(client.Post("/api/user/edit", form), field));
        if (pictures.back().empty()) {
            std::fprintf(stderr, "drapolix_bare_demo_service: the %s was refused\n", field);
            return 1;
        }
    }
    std::printf("%s\n%s\n%s\n%s\n", signedTarget("/api/pub/version", appParams).c_str(),
                signedTarget("/callback/pay/pay_type", withToken).c_str(), pictures[0].c_str(),
                pictures[1].c_str());
    return 0;
}

int addFiles(const std::filesystem::path& folder, int count) {
    Store store(folder / "demo.sqlite");
    for (int i = 0; i < count; ++i) {
        std::string bytes = picture(kLargePicture);
        const std::string mark = std::to_string(i) + "-" + demoservice::randomHex(8);
        bytes.replace(4, mark.size(), mark);
        const std::string name = demoservice::randomHex(16);
        const std::int64_t file = demoservice::StoredFiles::keep(store, bytes);
        store.run(
            "INSERT INTO uploaded_files (name, owner, private, content_type, file)"
            " VALUES (?, 1001, 0, 'image/jpeg', ?)",
            {name, file});
        std::printf("/upload/%s\n", name.c_str());
    }
    store.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    return 0;
}

int intoPieces(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "demo.sqlite";
    demoservice::StorePool stores(file);
    const demoservice::StorePool::Lease lease = stores.writer();
    Store& store = lease.store();
    for (const demoservice::Row& row :
         store.query("SELECT u.name AS name FROM uploaded_files AS u JOIN stored_files AS f"
                     " ON f.id = u.file WHERE f.name IS NOT NULL")) {
        const std::string name = row.get("name").asString();
        const auto bytes =
            demoservice::storedBytes(stores, store, {"uploaded_files", "name", name});
        std::string whole;
        if (!bytes || !bytes->read(0, bytes->size(), whole)) return 1;
        const std::int64_t beside =
            store.queryOne("SELECT file FROM uploaded_files WHERE name = ?", {name})
                ->get("file")
                .asInt();
        Store::Transaction moving(store);
        store.run("UPDATE uploaded_files SET file = ? WHERE name = ?",
                  {demoservice::StoredFiles::keepInPieces(store, whole), name});
        demoservice::StoredFiles::drop(store, beside);
        moving.commit();
    }
    store.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    return 0;
}

// The service's road without its objects: the signature over the plain parameters; the log
// line the dispatcher writes.
bool signedWell(const httplib::Request& req, const RequestSignature& signature) {
    RequestSignature::Plain plain;
    for (const auto& [key, value] : req.params) {
        if (key != "s") plain[key] = value;
    }
    const auto expected = signature.sign(plain);
    return expected && *expected == req.get_param_value("s");
}

void reply(httplib::Response& res, const sys::Value& data) {
    res.set_content(demoservice::ApiReply::success(data).json(), "application/json; charset=utf-8");
}

Store& threadStore(const std::filesystem::path& file) {
    thread_local std::optional<Store> store;
    if (!store) store.emplace(file, Store::Access::ReadOnly);
    return *store;
}

int serve(const std::filesystem::path& folder) {
    const sigset_t stopSignals = benchserver::blockStopSignals();

    const std::filesystem::path file = folder / "demo.sqlite";
    const RequestSignature signature(sys::Config::shared().signingSalt());
    httplib::Server server;
    server.set_tcp_nodelay(true);
    // A thread for every connection the bench opens: a kept-alive connection holds its thread,
    // and the library's default pool (8 threads here) left half of 16 connections unanswered
    // while the other half were measured. The library takes the pool's ownership.
    server.new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(64).release(); };
    server.set_keep_alive_max_count(10000);
    // The service reads this route on a read-only connection in a read transaction; so does
    // this.
    server.Get("/api/pub/version", [&](const httplib::Request& req, httplib::Response& res) {
        if (!signedWell(req, signature)) return;
        Store& store = threadStore(file);
        store.run("BEGIN");
        const sys::Value data = sys::Value::dictionary({
            {"title", demoservice::AppSettings::text(store, "version_title")},
            {"msg", demoservice::AppSettings::text(store, "version_msg")},
            {"status", demoservice::AppSettings::text(store, "version_status")},
            {"url", demoservice::AppSettings::text(store, "version_url")},
        });
        store.run("COMMIT");
        demoservice::writeLog("GET " + req.path + " -> 200 (signature ok)");
        reply(res, data);
    });
    server.Get("/callback/pay/pay_type", [&](const httplib::Request& req, httplib::Response& res) {
        if (!signedWell(req, signature)) return;
        Store& store = threadStore(file);
        store.run("BEGIN");
        const auto uid =
            demoservice::SessionTokens::userFor(store, req.get_param_value("token"), secondsNow());
        std::int64_t spent = 0;
        for (const demoservice::Row& packet :
             store.query("SELECT price FROM red_packets WHERE sender = ? AND channel = ?",
                         {uid.value_or(0), "3"})) {
            spent += demoservice::Money::fenOf(packet.get("price").asString()).value_or(0);
        }
        store.run("COMMIT");
        demoservice::writeLog("GET " + req.path + " -> 200 (signature ok; user " +
                              std::to_string(uid.value_or(0)) + ")");
        reply(res, sys::Value::dictionary(
                       {{"unused_num", demoservice::Money::yuanText(kStartingBalanceFen - spent)},
                        {"msg", "恭喜发财"},
                        {"unused_status", "1"},
                        {"wx_status", "1"},
                        {"alipay_status", "1"}}));
    });
    benchwrites::serveReports(server, file, signature);
    // The stored pictures, read once, sent from memory as they are.
    const auto pictures = benchserver::storedPictures(file);
    server.Get(R"(/upload/([0-9a-f]{32}))",
               [&](const httplib::Request& req, httplib::Response& res) {
                   const auto found = pictures.find(req.matches[1]);
                   if (found == pictures.end()) return;
                   const std::shared_ptr<const std::string> bytes = found->second;
                   res.set_content_provider(
                       bytes->size(), "image/jpeg",
                       [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                           return sink.write(bytes->data() + offset, length);
                       });
               });
    return benchserver::serveUntilStopped(server, stopSignals);
}

}  // namespace

int main(int argc, char** argv) {
    // As the service: SQLite counts no memory, so its allocations share no mutex.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode == "prepare") return prepare(argv[2]);
    if (mode == "serve") return serve(argv[2]);
    if (mode == "into-pieces") return intoPieces(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "add-files")
        return addFiles(argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "add-men")
        return benchwrites::addMen(argv[2], std::atoi(argv[3]));
    if (argc == 4 && std::string(argv[1]) == "add-reports")
        return benchwrites::addReports(argv[2], std::atoi(argv[3]));
    if ((argc == 7 || argc == 8) && std::string(argv[1]) == "drive") {
        return benchwrites::drive(argv[2], argv[3], argv[4], std::atoi(argv[5]), std::atoi(argv[6]),
                                  argc == 8 ? argv[7] : "");
    }
    std::fputs(
        "usage: drapolix_bare_demo_service prepare|serve|into-pieces DIR\n"
        "       drapolix_bare_demo_service add-files|add-men|add-reports DIR COUNT\n"
        "       drapolix_bare_demo_service drive report|payment|sign-in URL MEN FIRST COUNT "
        "[LOG]\n",
        stderr);
    return 2;
}
