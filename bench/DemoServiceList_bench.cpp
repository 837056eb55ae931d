// A list endpoint of the demo service ("/api/user/my_friends", signed, with a token) beside a
// bare cpp-httplib handler that checks the same signature, writes the same log line, runs the
// same SQL on the same database and shapes the rows into the same reply, byte for byte, each
// over kept-alive connections: what the service's road (dispatch, its request and reply
// objects) adds to the same work.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "platform/foundation/Config.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PercentEscape.h"
#include "tools/demoservice/DemoService.h"
#include "tools/demoservice/RequestSignature.h"
#include "tools/demoservice/ServiceLog.h"
#include "tools/demoservice/Store.h"
#include "tools/demoservice/endpoints/CountedRows.h"

namespace {

// The signing salt both sides of the benchmark share: the setting "bench_signing_salt".
std::string benchSalt() {
    return sys::Config::shared().get("bench_signing_salt", "B3nchSalt");
}
constexpr const char* kMobile = "13800000001";

// The friends query of the endpoint, for a man.
constexpr const char* kFriendsSql =
    "SELECT u.* FROM relations r JOIN users u ON u.uid = r.goddess_uid"
    " WHERE r.man_uid = ? ORDER BY u.uid LIMIT ? OFFSET ?";

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

constexpr std::size_t kPageSize = 10;

// Another user's row as the endpoint shapes it (his size, year of birth and account state
// go only to the user himself; the liked-goods count is counted from his fitting room).
sys::Value shaped(demoservice::Store& store, const demoservice::Row& user,
                  const std::string& base) {
    static const std::set<std::string, std::less<>> ownColumns{
        "height", "weight", "age", "isFirst", "edit_switch", "permission", "percentage"};
    auto json = std::make_shared<sys::Dictionary>();
    for (const auto& [name, value] : user) {
        if (name == "mobile" || value.isNothing() || ownColumns.contains(name)) continue;
        if (name == "tags") {
            const auto tags = sys::Json::decode(value.asString());
            json->set(name, tags && tags->isArray() ? *tags : sys::Value::array());
        } else if (name == "avatar" || name == "photo" || name == "voice" || name == "type_img") {
            const std::string path = value.asString();
            json->set(name,
                      path.empty() || path.starts_with("http://") || path.starts_with("https://")
                          ? path
                          : base + (path.front() == '/' ? path.substr(1) : path));
        } else if (name == "goods_like_num") {
            const auto row = store.queryOne(
                "SELECT COUNT(*) AS n" + std::string(demoservice::counted::kCollection),
                {user.get("uid")});
            json->set(name, row ? row->get("n").numberText() : std::string("0"));
        } else if (value.isNumber()) {
            json->set(name, value.numberText());
        } else {
            json->set(name, value);
        }
    }
    return json;
}

std::string encodedQuery(const std::vector<std::pair<std::string, std::string>>& params) {
    std::string text;
    for (const auto& [key, value] : params) {
        text += (text.empty() ? "" : "&") + key + "=" + sys::percentEscape(value, "-._~");
    }
    return text;
}

// The demo service on a fresh store with a signed-in man, and the bare server on the same file.
struct DemoServiceBench {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("drapolix-bench-demo-" + std::to_string(::getpid()));
    sys::Log::Capture log;  // the service's log lines stay in memory
    std::unique_ptr<demoservice::DemoService> service;
    std::string token;
    std::string listTarget;
    httplib::Server bare;
    std::thread bareThread;
    int barePort = 0;

    DemoServiceBench() {
        std::filesystem::remove_all(folder);
        demoservice::DemoService::Options options;
        options.dataFolder = folder;
        options.signingSalt = benchSalt();
        service = std::make_unique<demoservice::DemoService>(std::move(options));
        signIn();
        const demoservice::RequestSignature signature(benchSalt());
        const std::string s = *signature.sign({{"token", token}, {"nextpage", "0"}});
        listTarget =
            "/api/user/my_friends?" + encodedQuery({{"token", token}, {"nextpage", "0"}, {"s", s}});
        startBare();
    }

    ~DemoServiceBench() {
        bare.stop();
        if (bareThread.joinable()) bareThread.join();
        service.reset();
        std::filesystem::remove_all(folder);
    }

    void signIn() {
        const demoservice::RequestSignature signature(benchSalt());
        httplib::Client client("127.0.0.1", service->port());
        const auto s = signature.signTwice({{"mobile", kMobile}}, {"mobile"});
        client.Post("/api/user/code", encodedQuery({{"mobile", kMobile}, {"s", *s}}),
                    "application/x-www-form-urlencoded");
        std::string code;
        for (const std::string& line : log.lines()) {
            if (line.starts_with(std::string("code for ") + kMobile))
                code = line.substr(line.size() - 6);
        }
        const auto login = client.Post(
            "/api/user/mobile_login",
            encodedQuery({{"mobile", kMobile},
                          {"code", code},
                          {"s", *signature.sign({{"mobile", kMobile}, {"code", code}})}}),
            "application/x-www-form-urlencoded");
        token = sys::Json::decode(login->body).value_or(sys::Value())["data"]["token"].asString();
    }

    // The same SQL as the endpoint (the token, the user's role, one page of relations) and the
    // same reply: each user without the mobile number and empty columns, tags as a list,
    // picture paths as URLs of the service, numbers as text, in a page with its cursor, in the
    // envelope. One connection per server thread, statements kept as the service does.
    void startBare() {
        bare.set_tcp_nodelay(true);
        bare.set_keep_alive_max_count(1'000'000);
        const std::filesystem::path file = folder / "demo.sqlite";
        const std::string base = "http://127.0.0.1:" + std::to_string(service->port()) + "/";
        bare.Get("/friends", [file, base](const httplib::Request& req, httplib::Response& res) {
            // The service's road without its objects: the signature checked over the plain
            // parameters, and one log line per request.
            const demoservice::RequestSignature signature(benchSalt());
            demoservice::RequestSignature::Plain plain;
            for (const auto& [key, value] : req.params) {
                if (key != "s") plain[key] = value;
            }
            const auto expected = signature.sign(plain);
            const bool signedWell = expected && *expected == req.get_param_value("s");
            demoservice::writeLog("GET " + req.path + " -> " + (signedWell ? "200" : "401") + " (" +
                                  (signedWell ? "signature ok" : "signature wrong") + ")");
            if (!signedWell) {
                res.status = 401;
                return;
            }
            thread_local std::optional<demoservice::Store> store;
            if (!store) store.emplace(file, demoservice::Store::Access::ReadOnly);
            store->run("BEGIN");
            const auto session =
                store->queryOne("SELECT uid FROM sessions WHERE token_hash = ? AND expires_at > ?",
                                {sys::Digest::sha1Hex(req.get_param_value("token")), secondsNow()});
            auto list = std::make_shared<sys::Array>();
            bool more = false;
            if (session) {
                const sys::Value uid = session->get("uid");
                const auto user = store->queryOne("SELECT sex FROM users WHERE uid = ?", {uid});
                const auto rows =
                    store->query(kFriendsSql, {uid, std::int64_t{kPageSize + 1}, std::int64_t{0}});
                more = rows.size() > kPageSize;
                for (std::size_t i = 0; i < rows.size() && i < kPageSize; ++i)
                    list->push_back(shaped(*store, rows[i], base));
                benchmark::DoNotOptimize(user);
            }
            store->run("COMMIT");
            const sys::Value page = sys::Value::dictionary(
                {{"list", list}, {"nextpage", more ? std::to_string(kPageSize) : "0"}});
            res.set_content(
                sys::Json::encode(sys::Value::dictionary({{"errCode", std::int64_t{200}},
                                                          {"errMsg", ""},
                                                          {"data", page},
                                                          {"common", sys::Value::dictionary()}})),
                "application/json");
        });
        barePort = bare.bind_to_any_port("127.0.0.1");
        bareThread = std::thread([this] { bare.listen_after_bind(); });
        while (!bare.is_running()) std::this_thread::yield();
    }
};

DemoServiceBench& demoBench() {
    static DemoServiceBench instance;
    return instance;
}

void listGets(benchmark::State& state, int port, const std::string& target,
              std::string_view expected) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state) {
        const auto reply = client.Get(target);
        if (!reply || reply->body.find(expected) == std::string::npos) {
            state.SkipWithError("the list did not come");
            break;
        }
        benchmark::DoNotOptimize(reply->body.size());
    }
}

void BM_DemoServiceMyFriends(benchmark::State& state) {
    DemoServiceBench& s = demoBench();
    listGets(state, s.service->port(), s.listTarget, "\"errCode\":200");
}
BENCHMARK(BM_DemoServiceMyFriends)->UseRealTime()->Threads(1)->Threads(4);

void BM_BareHttplibMyFriends(benchmark::State& state) {
    DemoServiceBench& s = demoBench();
    const demoservice::RequestSignature signature(benchSalt());
    const std::string target =
        "/friends?" +
        encodedQuery({{"token", s.token},
                      {"nextpage", "0"},
                      {"s", *signature.sign({{"token", s.token}, {"nextpage", "0"}})}});
    // The same work: the bare reply is the endpoint's, byte for byte.
    const auto endpoint = httplib::Client("127.0.0.1", s.service->port()).Get(s.listTarget);
    const auto bare = httplib::Client("127.0.0.1", s.barePort).Get(target);
    if (!endpoint || !bare || bare->body != endpoint->body ||
        bare->body.find("\"uid\"") == std::string::npos) {
        state.SkipWithError("the bare reply is not the endpoint's");
        return;
    }
    listGets(state, s.barePort, target, "\"errCode\":200");
}
BENCHMARK(BM_BareHttplibMyFriends)->UseRealTime()->Threads(1)->Threads(4);

}  // namespace
