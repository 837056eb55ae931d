// One GET through the request engine (public parameters, signature, envelope, callback on the
// main run loop) beside a bare libcurl GET of the same URL to the same local service, with the
// same transfer options (compression asked on both sides) over a kept-alive connection.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "shell/HttpRequestEngine.h"
#include "testing/FakeService.h"

namespace {

constexpr const char* kPath = "/api/pub/version";
constexpr const char* kReply =
    R"({"errCode":200,"errMsg":"","data":{"version":"2.3.0","force":"0",)"
    R"("url":"http://127.0.0.1/download","info":"修复了一些问题"}})";

// A local service that keeps connections alive, a sandbox and a signed-in user, shared by
// both benchmarks.
struct Setup {
    testing::FakeService service{/*keepAlive=*/true};
    std::filesystem::path root;

    Setup()
        : root(std::filesystem::temp_directory_path() /
               ("drapolix-bench-engine-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root);
        sys::Paths::setRootForTesting(root);
        sys::Config::shared().setForTesting("api_host", service.baseUrl());
        service.reply("GET", kPath, kReply);
        auto user = std::make_shared<UserInfo>();
        user->setUserID("42");
        user->setAccessToken("5f2c9a0e7b1d4e63a8c0f19d2b7e6a41");
        UserCenter::sharedInstance().saveCurrentUser(user);
    }
    ~Setup() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Setup& setup() {
    static Setup instance;
    return instance;
}

sys::Value pageParams() {
    return sys::Dictionary{{"nextpage", "0"}, {"type", "1"}};
}

// One engine GET, waited for on the main run loop; false when it did not succeed.
bool engineGet(std::string* sentUrl = nullptr) {
    bool done = false;
    bool succeeded = false;
    const auto operation = HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPath, 0, 0, pageParams(), nullptr,
        [&](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            benchmark::DoNotOptimize(reply["data"]["version"].asString().size());
            done = succeeded = true;
        },
        [&](const std::shared_ptr<RequestOperation>&, const sys::Error&) { done = true; });
    sys::RunLoop::main().runUntil([&] { return done; });
    if (sentUrl) *sentUrl = operation->url();
    return succeeded;
}

// `compressed`: the engine's client asks for a compressed reply (its default).
void engineGets(benchmark::State& state, bool compressed) {
    setup();
    HttpRequestEngine::sharedInstance().manager().setAcceptsCompressedReplies(compressed);
    for (auto _ : state) {
        if (!engineGet()) {
            state.SkipWithError("the engine's GET failed");
            break;
        }
    }
}

void BM_EngineGet(benchmark::State& state) {
    engineGets(state, true);
}
BENCHMARK(BM_EngineGet)->UseRealTime();

void BM_EngineGetUncompressed(benchmark::State& state) {
    engineGets(state, false);
}
BENCHMARK(BM_EngineGetUncompressed)->UseRealTime();

std::size_t appendBody(char* bytes, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(bytes, size * count);
    return size * count;
}

// The same GET with one reused easy handle (its connection stays open between requests) and
// the options the engine's client sets on every transfer; `compressed` as the engine's side.
void bareCurlGets(benchmark::State& state, bool compressed) {
    setup();
    std::string url;
    if (!engineGet(&url)) {
        state.SkipWithError("the engine's GET failed");
        return;
    }
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (compressed) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    for (auto _ : state) {
        body.clear();
        if (curl_easy_perform(easy) != CURLE_OK) {
            state.SkipWithError("curl failed");
            break;
        }
        benchmark::DoNotOptimize(body.size());
    }
    curl_easy_cleanup(easy);
}

void BM_BareCurlGet(benchmark::State& state) {
    bareCurlGets(state, true);
}
BENCHMARK(BM_BareCurlGet)->UseRealTime();

void BM_BareCurlGetUncompressed(benchmark::State& state) {
    bareCurlGets(state, false);
}
BENCHMARK(BM_BareCurlGetUncompressed)->UseRealTime();

}  // namespace
