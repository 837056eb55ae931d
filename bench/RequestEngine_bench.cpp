// One GET through the request engine (public parameters, signature, envelope, callback on the
// main run loop) beside a bare program doing the same work: the parameters signed and escaped
// into the URL on the calling thread, libcurl on a worker thread over a kept-alive connection
// with the same transfer options, the reply decoded there and handed back. A second, cheaper
// line: libcurl alone on the calling thread with the engine's pre-signed URL and no decoding.
// Both sides keep one connection for every request. A client that accepts compressed replies
// gets the reply compressed with Brotli once, before any measuring: what both sides time is the
// client's work (decoding included), not the test server's encoder.
#include <benchmark/benchmark.h>

#include <brotli/encode.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <unistd.h>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "shell/HttpRequestEngine.h"
#include "shell/XAuthSign.h"
#include "testing/FakeService.h"
#include "ui/GlobalConfig.h"

namespace {

constexpr const char* kPath = "/api/pub/version";
constexpr const char* kReply =
    R"({"errCode":200,"errMsg":"","data":{"version":"2.3.0","force":"0",)"
    R"("url":"http://127.0.0.1/download","info":"修复了一些问题"}})";

// `text` compressed with Brotli at the quality a server's default gives.
std::string brotliOf(std::string_view text) {
    std::string coded(BrotliEncoderMaxCompressedSize(text.size()), '\0');
    std::size_t size = coded.size();
    if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                               text.size(), reinterpret_cast<const std::uint8_t*>(text.data()),
                               &size, reinterpret_cast<std::uint8_t*>(coded.data()))) {
        throw std::runtime_error("Brotli could not compress the reply");
    }
    coded.resize(size);
    return coded;
}

// A local service that keeps connections alive, a sandbox and a signed-in user, shared by
// both benchmarks.
struct Setup {
    testing::FakeService service{/*keepAlive=*/true};
    std::filesystem::path root;

    Setup()
        : root(std::filesystem::temp_directory_path() /
               ("drapolix-bench-engine-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root);
        service.reply("GET", kPath,
                      [compressed = brotliOf(kReply)](const testing::RecordedRequest& request) {
                          testing::FakeReply reply{kReply};
                          const auto accepted = request.header("Accept-Encoding");
                          if (accepted && accepted->find("br") != std::string::npos) {
                              reply.body = compressed;
                              reply.contentEncoding = "br";
                          }
                          return reply;
                      });
    }
    // Again before each benchmark: the others of the run reset the process's state.
    void apply() {
        sys::Paths::setRootForTesting(root);
        sys::Config::shared().setForTesting("api_host", service.baseUrl());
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

// The setup, applied for the benchmark about to run.
Setup& freshSetup() {
    Setup& s = setup();
    s.apply();
    return s;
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
    freshSetup();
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

void setTransferOptions(CURL* easy, bool compressed, std::string& body);

// The same GET with one reused easy handle (its connection stays open between requests) and
// the options the engine's client sets on every transfer; `compressed` as the engine's side.
void bareCurlGets(benchmark::State& state, bool compressed) {
    freshSetup();
    std::string url;
    if (!engineGet(&url)) {
        state.SkipWithError("the engine's GET failed");
        return;
    }
    CURL* easy = curl_easy_init();
    std::string body;
    setTransferOptions(easy, compressed, body);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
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

void setTransferOptions(CURL* easy, bool compressed, std::string& body) {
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
}

void BM_BareCurlGet(benchmark::State& state) {
    bareCurlGets(state, true);
}
BENCHMARK(BM_BareCurlGet)->UseRealTime();

void BM_BareCurlGetUncompressed(benchmark::State& state) {
    bareCurlGets(state, false);
}
BENCHMARK(BM_BareCurlGetUncompressed)->UseRealTime();

// A worker thread with one reused easy handle: it takes a URL, fetches it and decodes the reply.
class CurlWorker {
public:
    explicit CurlWorker(bool compressed) : thread_([this, compressed] { run(compressed); }) {}
    ~CurlWorker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    // The reply's data version, or none when the GET failed.
    std::optional<std::string> get(std::string url) {
        std::unique_lock lock(mutex_);
        url_ = std::move(url);
        answered_ = false;
        changed_.notify_all();
        changed_.wait(lock, [&] { return answered_; });
        return answer_;
    }

private:
    void run(bool compressed) {
        CURL* easy = curl_easy_init();
        std::string body;
        setTransferOptions(easy, compressed, body);
        std::unique_lock lock(mutex_);
        while (true) {
            changed_.wait(lock, [&] { return stopping_ || !url_.empty(); });
            if (stopping_) break;
            const std::string url = std::exchange(url_, {});
            lock.unlock();
            body.clear();
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            std::optional<std::string> answer;
            if (curl_easy_perform(easy) == CURLE_OK) {
                const auto reply = nlohmann::json::parse(body, nullptr, false);
                if (reply.is_object() && reply.value("errCode", 0) == 200) {
                    answer = reply["data"].value("version", "");
                }
            }
            lock.lock();
            answer_ = std::move(answer);
            answered_ = true;
            changed_.notify_all();
        }
        curl_easy_cleanup(easy);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::string url_;
    std::optional<std::string> answer_;
    bool answered_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// The engine's public parameters and signature, escaped into the URL as its client does.
std::string signedUrl(CURL* escaper) {
    sys::Dictionary params{{"nextpage", "0"}, {"type", "1"}};
    params.set("token", UserCenter::currentUserAccessToken());
    params.set("device_os", "ios");
    params.set("version", GlobalConfig::appVersion());
    params.set("sys_ver", GlobalConfig::systemVersion());
    XAuthSign::encryptionWithValueParams(params);
    std::string url = setup().service.baseUrl() + kPath;
    char separator = '?';
    for (const auto& [key, value] : params) {
        char* escaped = curl_easy_escape(escaper, value.asString().c_str(), 0);
        url += separator + key + '=' + escaped;
        curl_free(escaped);
        separator = '&';
    }
    return url;
}

void bareWorkerGets(benchmark::State& state, bool compressed) {
    freshSetup();
    CURL* escaper = curl_easy_init();
    CurlWorker worker(compressed);
    for (auto _ : state) {
        const auto version = worker.get(signedUrl(escaper));
        if (!version) {
            state.SkipWithError("the bare GET failed");
            break;
        }
        benchmark::DoNotOptimize(version->size());
    }
    curl_easy_cleanup(escaper);
}

void BM_BareCurlWorkerGet(benchmark::State& state) {
    bareWorkerGets(state, true);
}
BENCHMARK(BM_BareCurlWorkerGet)->UseRealTime();

void BM_BareCurlWorkerGetUncompressed(benchmark::State& state) {
    bareWorkerGets(state, false);
}
BENCHMARK(BM_BareCurlWorkerGetUncompressed)->UseRealTime();

}  // namespace
