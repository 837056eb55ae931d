// One GET through the request engine (public parameters, signature, envelope, callback on the
// main run loop) beside a bare libcurl GET of the same URL to the same local service.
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

// A local service, a sandbox and a signed-in user, shared by both benchmarks.
struct Setup {
    testing::FakeService service;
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

void BM_EngineGet(benchmark::State& state) {
    setup();
    for (auto _ : state) {
        if (!engineGet()) {
            state.SkipWithError("the engine's GET failed");
            break;
        }
    }
}
BENCHMARK(BM_EngineGet)->UseRealTime();

std::size_t appendBody(char* bytes, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(bytes, size * count);
    return size * count;
}

// The same GET with one reused easy handle. `acceptEncoding` asks for a compressed reply as
// the engine's client does; without it the service skips compressing the body.
void bareCurlGet(benchmark::State& state, bool acceptEncoding) {
    setup();
    std::string url;
    if (!engineGet(&url)) {
        state.SkipWithError("the engine's GET failed");
        return;
    }
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    if (acceptEncoding) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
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
    bareCurlGet(state, true);
}
BENCHMARK(BM_BareCurlGet)->UseRealTime();

void BM_BareCurlGetUncompressed(benchmark::State& state) {
    bareCurlGet(state, false);
}
BENCHMARK(BM_BareCurlGetUncompressed)->UseRealTime();

}  // namespace
