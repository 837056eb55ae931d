// A list endpoint of the demo service ("/api/user/my_friends", signed, with a token) beside a
// bare cpp-httplib handler that runs the same SQL on the same database, each over kept-alive
// connections: what the service's road (connection layer, signature, dispatch, envelope, log
// line) adds to the store's own work. The bare handler does not shape the rows as the endpoint
// does, so it is a reference, not a same-work baseline.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/Config.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PercentEscape.h"
#include "tools/demoservice/DemoService.h"
#include "tools/demoservice/RequestSignature.h"
#include "tools/demoservice/Store.h"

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

    // The same SQL as the endpoint (the token, the user's role, one page of relations), the
    // rows as JSON; one connection per server thread, statements kept as the service does.
    void startBare() {
        bare.set_tcp_nodelay(true);
        bare.set_keep_alive_max_count(1'000'000);
        const std::filesystem::path file = folder / "demo.sqlite";
        bare.Get("/friends", [file](const httplib::Request& req, httplib::Response& res) {
            thread_local std::optional<demoservice::Store> store;
            if (!store) store.emplace(file, demoservice::Store::Access::ReadOnly);
            store->run("BEGIN");
            const auto session =
                store->queryOne("SELECT uid FROM sessions WHERE token_hash = ? AND expires_at > ?",
                                {sys::Digest::sha1Hex(req.get_param_value("token")), secondsNow()});
            sys::Array rows;
            if (session) {
                const sys::Value uid = session->get("uid");
                const auto user = store->queryOne("SELECT sex FROM users WHERE uid = ?", {uid});
                for (auto& row :
                     store->query(kFriendsSql, {uid, std::int64_t{11}, std::int64_t{0}})) {
                    rows.push_back(sys::Value(std::move(row)));
                }
                benchmark::DoNotOptimize(user);
            }
            store->run("COMMIT");
            res.set_content(sys::Json::encode(sys::Value(std::move(rows))), "application/json");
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
    listGets(state, s.barePort, "/friends?" + encodedQuery({{"token", s.token}, {"nextpage", "0"}}),
             "\"uid\"");
}
BENCHMARK(BM_BareHttplibMyFriends)->UseRealTime()->Threads(1)->Threads(4);

}  // namespace
