// The client's own request engine, session and list models against the demo service running
// as a child process, as scripts/run starts it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "account/LoginVC.h"
#include "account/ModifyUserInfoVC.h"
#include "account/PeoplesListModel.h"
#include "account/PersonalInfoInputVC.h"
#include "account/PersonalInfoModificationVC.h"
#include "account/PhoneLoginVC.h"
#include "account/UserCenter.h"
#include "account/UserGuideInfoModificationVC.h"
#include "account/UserGuideStyleVC.h"
#include "chat/SmsListVC.h"
#include "goods/catalogue/GoodsCategoryView.h"
#include "goods/catalogue/GoodsCategory_first.h"
#include "goods/catalogue/GoodsFilterDisplayView.h"
#include "goods/catalogue/GoodsFilterListModel.h"
#include "goods/catalogue/GoodsFilterView.h"
#include "goods/catalogue/SelectorModelItem.h"
#include "goods/catalogue/StyleModelItem.h"
#include "homes/GoddessManagerView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/WeChatKit.h"
#include "platform/kits/im/IMMessageBody.h"
#include "platform/kits/im/XmppTransport.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/ImagePicker.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/RangeSlider.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/Window.h"
#include "rewards/PaidOrders.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "shell/XAuthSign.h"
#include "shell/drapolixAppDelegate.h"
#include "summon/CallManager.h"
#include "summon/GodActionListModel.h"
#include "summon/GodGrabModel.h"
#include "summon/GoddessActionCallManager.h"
#include "summon/GoddessActionListView.h"
#include "summon/GoddessActionModel.h"
#include "summon/GoddessActionVC.h"
#include "summon/GoddessCallManager.h"
#include "summon/MensDemandView.h"
#include "testing/ProsodyServer.h"
#include "testing/SandboxTest.h"
#include "tools/demoservice/AddressSanitizer.h"
#include "ui/QYAlertView.h"
#include "ui/TNActionSheet.h"
#include "wardrobe/PrivatePhotoView.h"
#include "wardrobe/PrivateSizeView.h"
#include "wardrobe/PrivateStyleView.h"

extern char** environ;

namespace {

constexpr const char* kSalt = "E2eSalt4Test";
constexpr int kStartTimeoutMs = 30000;

// The service's environment for the home: the same salt as the client's settings, through the
// environment as a person sets it; the test's own DRAPOLIX_ settings left out.
std::vector<std::string> serviceEnvironment(const std::filesystem::path& home) {
    std::vector<std::string> environment{std::string("DRAPOLIX_SIGNING_SALT=") + kSalt,
                                         "DRAPOLIX_HOME=" + home.string()};
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with("DRAPOLIX_")) environment.emplace_back(text);
    }
    return environment;
}

// Pointers to the texts, ending in a null one, as posix_spawn takes them.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `arguments` (the program first) with `environment`, its standard output and error on
// `out` and `err`, every signal at its default action (as a shell starts a program) and, when
// given, the limit to the size of the files it writes (`ulimit -f`); the child's id, or -1.
pid_t startProgram(std::vector<std::string> arguments, std::vector<std::string> environment,
                   int out, int err, std::optional<rlim_t> fileSizeLimit) {
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<char*> envp = pointersTo(environment);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // In the child of a process with threads: only calls safe after a fork until the exec.
    for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (fileSizeLimit) {
        const rlimit limit{*fileSizeLimit, *fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

// The service in a child process: its base URL is the first line it prints, its log the lines
// of its standard error.
class ServiceProcess {
public:
    // `arguments` follow "--port 0"; `fileSizeLimit`, when given, bounds every file it writes.
    explicit ServiceProcess(const std::filesystem::path& home,
                            std::vector<std::string> arguments = {},
                            std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        std::string program = DRAPOLIX_DEMO_SERVICE;
        arguments.insert(arguments.begin(), {program, "--port", "0"});
        pid_ = startProgram(std::move(arguments), serviceEnvironment(home), out[1], err[1],
                            fileSizeLimit);
        ::close(out[1]);
        ::close(err[1]);
        output_ = out[0];
        if (pid_ < 0) {
            ::close(err[0]);
            throw std::runtime_error("cannot start " + program);
        }
        logReader_ = std::thread([this, fd = err[0]] { readLog(fd); });
        try {
            baseUrl_ = readFirstLine();
        } catch (...) {
            stop();
            throw;
        }
    }

    ~ServiceProcess() { stop(); }

    const std::string& baseUrl() const { return baseUrl_; }
    int port() const { return std::stoi(baseUrl_.substr(baseUrl_.rfind(':') + 1)); }

    // The service's resident memory now, in kilobytes (from /proc).
    std::int64_t residentKilobytes() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("VmRSS:")) return std::stoll(line.substr(6));
        }
        return -1;
    }

    // The first log line containing `fragment`, waiting for it to be written.
    std::optional<std::string> waitForLog(const std::string& fragment) {
        std::unique_lock lock(mutex_);
        std::optional<std::string> found;
        logged_.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const auto& line : lines_) {
                if (line.find(fragment) != std::string::npos) found = line;
            }
            return found.has_value() || closed_;
        });
        return found;
    }

    // Waits until `count` log lines contain `fragment`; whether they came.
    bool waitForLines(const std::string& fragment, std::size_t count) {
        std::unique_lock lock(mutex_);
        const auto counted = [&] {
            std::size_t found = 0;
            for (const auto& line : lines_) found += line.find(fragment) != std::string::npos;
            return found;
        };
        return logged_.wait_for(lock, std::chrono::seconds(20), [&] {
            return counted() >= count || closed_;
        }) && counted() >= count;
    }

    // Asks the service to stop and waits for it; its exit status (0 when it stopped cleanly,
    // which under the sanitizers also means nothing leaked), -1 when it was stopped before.
    int stop() {
        int exitStatus = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            pid_ = -1;
        }
        if (logReader_.joinable()) logReader_.join();  // ends when the child's stderr closes
        if (output_ >= 0) ::close(output_);
        output_ = -1;
        return exitStatus;
    }

private:
    // The base URL: the service prints it once it accepts connections.
    std::string readFirstLine() {
        std::string line;
        pollfd poller{output_, POLLIN, 0};
        while (::poll(&poller, 1, kStartTimeoutMs) == 1) {
            char c = 0;
            if (::read(output_, &c, 1) != 1 || c == '\n') break;
            line += c;
        }
        if (!line.starts_with("http://127.0.0.1:")) {
            throw std::runtime_error("the service printed no base URL: " + line);
        }
        return line;
    }

    void readLog(int fd) {
        std::string pending;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            pending.append(buffer, static_cast<std::size_t>(n));
            std::lock_guard lock(mutex_);
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                lines_.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
            logged_.notify_all();
        }
        ::close(fd);
        std::lock_guard lock(mutex_);
        closed_ = true;
        logged_.notify_all();
    }

    pid_t pid_ = -1;
    int output_ = -1;
    std::string baseUrl_;
    std::thread logReader_;
    std::mutex mutex_;
    std::condition_variable logged_;
    std::vector<std::string> lines_;
    bool closed_ = false;
};

// A service started to be refused: what it wrote (standard output and error together) and its
// exit status once it ended. One that starts after all (prints its address) is stopped then,
// its status -1.
struct EndedStart {
    int exitStatus = -1;
    std::string said;
};
EndedStart startToBeRefused(const std::filesystem::path& home, std::vector<std::string> arguments) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    std::vector<std::string> environment = serviceEnvironment(home);
    std::string program = DRAPOLIX_DEMO_SERVICE;
    arguments.insert(arguments.begin(), {program, "--port", "0"});
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr,
                                    pointersTo(arguments).data(), pointersTo(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    EndedStart ended;
    if (spawned != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + program);
    }
    bool started = false;
    char buffer[4096];
    // Until it ends (its end of the pipe closes); the deadline only bounds a hang.
    for (pollfd entry{out[0], POLLIN, 0}; !started && ::poll(&entry, 1, kStartTimeoutMs) == 1;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        ended.said.append(buffer, static_cast<std::size_t>(n));
        started = ended.said.find("http://127.0.0.1:") != std::string::npos;
    }
    ::close(out[0]);
    if (started) ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!started && WIFEXITED(status)) ended.exitStatus = WEXITSTATUS(status);
    return ended;
}

class DemoServiceEndToEndTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        service_ = std::make_unique<ServiceProcess>(sandbox() / "service-home", serviceArguments());
        auto& config = sys::Config::shared();
        config.setForTesting("api_host", service_->baseUrl());
        config.setForTesting("statistics_host", service_->baseUrl());
        config.setForTesting("signing_salt", kSalt);
        // As scripts/run sets them: the service stands in for WeChat's web API.
        config.setForTesting("wechat_api_host", service_->baseUrl());
        config.setForTesting("wechat_app_secret", "demo-wechat-secret");
    }

    void TearDown() override {
        sys::DispatchQueue::global().waitUntilIdle();
        if (service_) {
            EXPECT_EQ(service_->stop(), 0) << "the service stops cleanly";
        }
        service_.reset();
        SandboxTest::TearDown();
    }

    // What the service is started with besides its port.
    virtual std::vector<std::string> serviceArguments() const { return {}; }

    static HttpRequestEngine& engine() { return HttpRequestEngine::sharedInstance(); }

    // Sends a request through the engine and runs the loop until its reply has been handled
    // (an expired login ends in neither block); the reply on success, none otherwise (a
    // failure's error in `failure`).
    std::optional<sys::Value> request(const std::string& path, std::int64_t method,
                                      sys::Value params, sys::Error* failure = nullptr) {
        std::optional<sys::Value> reply;
        engine().makeRequestFromUrl(
            path, method, 0, params, nullptr,
            [&](const std::shared_ptr<RequestOperation>&, const sys::Value& value) {
                reply = value;
            },
            [&](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
                if (failure) *failure = error;
            });
        EXPECT_TRUE(loop().runUntil([] { return !engine().manager().isNetworkActive(); }, 20))
            << path;
        return reply;
    }

    // The phone login as the login screens send it: the code request signed by the screen
    // and again by the engine, the code read from the service's log, the login reply made the
    // session.
    void signIn(const std::string& mobile) {
        sys::Dictionary codeParams{{"mobile", mobile}};
        XAuthSign::encryptionWithValueParams(codeParams);
        ASSERT_TRUE(request("api/user/code", HttpRequestEngine::kPost, codeParams));
        const auto line = service_->waitForLog("code for " + mobile + ": ");
        ASSERT_TRUE(line);
        const std::string code = line->substr(line->size() - 6);

        const auto login = request("api/user/mobile_login", HttpRequestEngine::kPost,
                                   sys::Dictionary{{"mobile", mobile}, {"code", code}});
        ASSERT_TRUE(login);
        UserCenter::sharedInstance().finishLogin(TNDataWrapper::dataWrapperWithObject(*login),
                                                 nullptr);
    }

    std::unique_ptr<ServiceProcess> service_;
};

TEST_F(DemoServiceEndToEndTest, GoodsListsOfEveryBrandCountLeaveTheMemoryBounded) {
    if (demoservice::kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's own memory is no measure of the service's";
    signIn("13800000001");
    const std::string token = UserCenter::currentUserAccessToken();
    constexpr int kRequests = 4000;
    constexpr int kClients = 4;
    constexpr std::int64_t kLimitKilobytes = 100 * 1024;
    // Brand lists of every length up to 4,000 ids, over kept-alive connections.
    std::mutex signing;  // the client's signer is the main thread's
    std::atomic<std::int64_t> peak{0};
    const auto send = [&](int client) {
        httplib::Client http("127.0.0.1", service_->port());
        http.set_keep_alive(true);
        http.set_tcp_nodelay(true);  // head and body leave at once
        std::string ids = "0";
        for (int i = 1; i <= client; ++i) ids += "," + std::to_string(i);
        int sent = 0;
        for (int n = client; n < kRequests; n += kClients) {
            std::string body;
            {
                const std::lock_guard lock(signing);
                sys::Dictionary params{
                    {"token", token}, {"tid", ""}, {"bid", ids}, {"nextpage", "0"}};
                XAuthSign::encryptionWithValueParams(params);
                for (const auto& [key, value] : params) {
                    body += (body.empty() ? "" : "&") + key + "=" +
                            XAuthSign::urlencode(value.asString());
                }
            }
            const auto reply =
                http.Post("/api/search/listbysort_new", body, "application/x-www-form-urlencoded");
            if (!reply || reply->status != 200) return sent;
            ++sent;
            if (sent % 100 == 0) {
                peak = std::max(peak.load(), service_->residentKilobytes());
                if (peak > kLimitKilobytes) return sent;  // no need to go on growing
            }
            for (int i = n - kClients + 1; i <= n; ++i) ids += "," + std::to_string(i);
        }
        return sent;
    };
    std::vector<std::future<int>> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.push_back(std::async(std::launch::async, send, client));
    }
    int answered = 0;
    for (auto& client : clients) answered += client.get();
    peak = std::max(peak.load(), service_->residentKilobytes());
    EXPECT_LT(peak, kLimitKilobytes);
    EXPECT_EQ(answered, kRequests);
    std::cout << "resident after " << answered << " lists: " << service_->residentKilobytes()
              << " kB, at most " << peak << " kB\n";
}

// Pictures are drawn and kept, 32 MB of them: once the cache is full and drops pictures, the
// whole service still stays under 100 MB (it took 110 to 130 before).
TEST_F(DemoServiceEndToEndTest, AFullPictureCacheLeavesTheServiceUnder100Megabytes) {
    if (demoservice::kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's own memory is no measure of the service's";
    // Every kind in turn (each its own size of drawing), about 40 MB in all.
    constexpr const char* kKinds[] = {"goods", "poster", "album", "promo", "photo", "avatar"};
    constexpr int kPictures = 1500;
    constexpr int kClients = 8;
    constexpr std::int64_t kLimitKilobytes = 100 * 1024;
    // What one client fetched, or why it stopped.
    struct Fetched {
        std::size_t bytes = 0;
        std::string failure;
    };
    const auto fetch = [&](int client) {
        httplib::Client http("127.0.0.1", service_->port());
        http.set_keep_alive(true);
        // Eight clients share the machine's cores with the drawing: the bound is only for a hang.
        http.set_read_timeout(std::chrono::seconds(120));
        Fetched fetched;
        for (int n = client; n < kPictures; n += kClients) {
            const std::string path = "/pic/" + std::string(kKinds[n % 6]) + "/" +
                                     std::to_string(n) + "_x" + std::to_string(n) + ".png";
            const auto reply = http.Get(path);
            if (!reply || reply->status != 200) {
                fetched.failure = path + ": " +
                                  (reply ? "status " + std::to_string(reply->status)
                                         : httplib::to_string(reply.error()));
                break;
            }
            fetched.bytes += reply->body.size();
        }
        return fetched;
    };
    std::vector<std::future<Fetched>> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.push_back(std::async(std::launch::async, fetch, client));
    }
    std::size_t drawn = 0;
    for (auto& client : clients) {
        const Fetched fetched = client.get();
        EXPECT_EQ(fetched.failure, "");
        drawn += fetched.bytes;
    }
    EXPECT_GT(drawn, 36u * 1024 * 1024) << "more was drawn than the cache keeps";
    const std::int64_t resident = service_->residentKilobytes();
    EXPECT_LT(resident, kLimitKilobytes);
    std::cout << "resident after " << drawn / 1024 << " kB of pictures: " << resident << " kB\n";
}

TEST_F(DemoServiceEndToEndTest, StartUpInvitationShowsTheServiceText) {
    signIn("13900000001");
    ASSERT_TRUE(UserCenter::hasLogin());
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    EXPECT_EQ(user->nickName(), "苏小暖");
    EXPECT_EQ(user->gender(), 0);
    EXPECT_EQ(user->accessToken().size(), 32u);
    EXPECT_TRUE(service_->waitForLog("POST /api/user/code -> 200 (signature ok, signed twice)"));

    // The start-up of a signed-in goddess with notifications off: the invitation 3 s later.
    const auto delegate = std::make_shared<drapolixAppDelegate>();
    ASSERT_TRUE(sys::Application::shared().launch(delegate));
    loop().runUntilIdle();
    clock().advance(drapolixAppDelegate::kPushInvitationDelay);
    std::shared_ptr<QYAlertView> alert;
    ASSERT_TRUE(loop().runUntil(
        [&] {
            alert = delegate->window()->findFirst<QYAlertView>();
            return alert != nullptr;
        },
        20));
    EXPECT_EQ(alert->contentLabel()->text(), "打开推送，男生召唤和奖励通知一条不漏~");
    const auto logged = service_->waitForLog("GET /api/config/config_msg -> 200");
    ASSERT_TRUE(logged);
    EXPECT_NE(logged->find("signature ok; user 2001"), std::string::npos) << *logged;
}

TEST_F(DemoServiceEndToEndTest, PeopleListPagesThroughTheClientModel) {
    signIn("13800000001");
    PeoplesListModel model;
    std::int64_t type = 0;
    int pages = 0;
    do {
        const auto reply = request("/api/user/search", HttpRequestEngine::kGet,
                                   sys::Dictionary{{"title", ""}, {"nextpage", model.nextPage()}});
        ASSERT_TRUE(reply);
        model.parseData(TNDataWrapper::dataWrapperWithObject(*reply), type);
        type = 1;
        ++pages;
    } while (model.hasMoreData() && pages < 10);

    EXPECT_EQ(pages, 2);
    ASSERT_EQ(model.modelItemArray().size(), 12u);
    const auto first = std::dynamic_pointer_cast<PeopleModelItem>(model.modelItemArray().front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nickName(), "林默");
    EXPECT_EQ(first->gender(), 1);
    EXPECT_EQ(first->avatarUrl(), service_->baseUrl() + "/pic/avatar/1001_man.png");
    EXPECT_FALSE(first->favNumber().empty());
    const auto goddess = std::dynamic_pointer_cast<PeopleModelItem>(model.modelItemArray()[3]);
    EXPECT_EQ(goddess->gender(), 0);
    EXPECT_EQ(goddess->tags().count(), 2u);

    // The statistics page on the statistics host, through the engine's full-URL request.
    bool counted = false;
    HttpRequestEngine::requestWithUrl(
        sys::Config::shared().statisticsHost() + "/c.html",
        sys::Dictionary{{"tag", "rank_chat_click"}}, HttpRequestEngine::kGet,
        [&](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            counted = reply["errCode"].asInt() == 200;
        },
        nullptr);
    EXPECT_TRUE(loop().runUntil([&] { return counted; }, 20));
    EXPECT_TRUE(service_->waitForLog("statistics hit rank_chat_click"));
}

TEST_F(DemoServiceEndToEndTest, AnUnknownTokenSignsTheUserOut) {
    signIn("13800000002");
    UserCenter::sharedInstance().currentUserInfo()->setAccessToken("not-a-token");

    sys::Error failure;
    EXPECT_FALSE(request("/api/user/search", HttpRequestEngine::kGet,
                         sys::Dictionary{{"nextpage", "0"}}, &failure));
    EXPECT_EQ(failure, sys::Error{}) << "errCode 1 ends in neither block";
    // The engine signs the user out 1.5 s later.
    clock().advance(1.49);
    EXPECT_TRUE(UserCenter::hasLogin());
    clock().advance(0.02);
    EXPECT_FALSE(UserCenter::hasLogin());
    EXPECT_TRUE(service_->waitForLog("GET /api/user/search -> 1"));

    // A changed signature is refused with the service's own message.
    sys::Config::shared().setForTesting("signing_salt", "WrongSalt000");
    EXPECT_FALSE(request("/api/config/config_msg", HttpRequestEngine::kGet, {}, &failure));
    EXPECT_EQ(failure, (sys::Error{"签名错误", 403}));
}

// One service to a data folder, as one run to a home: a second one started on the first one's
// data, plain or to reset it, ends at once saying so, and the first one's uploads and store stay
// whole. The second removed the uploads the first was writing (one acknowledged upload in some
// hundreds then answered 500), and a reset wiped the store under the first.
TEST_F(DemoServiceEndToEndTest, ASecondServiceOnItsDataIsRefusedAndTheFirstStaysWhole) {
    signIn("13800000001");
    const std::string token = UserCenter::currentUserAccessToken();
    httplib::Client http("127.0.0.1", service_->port());
    std::vector<std::pair<std::string, std::string>> uploads;
    for (const std::size_t size : {std::size_t{100}, std::size_t{300 * 1024}}) {
        const std::string bytes(size, 'u');
        const auto kept =
            http.Post("/im/files", httplib::MultipartFormDataItems{
                                       {"token", token, "", ""},
                                       {"file", bytes, "attachment", "application/octet-stream"}});
        ASSERT_TRUE(kept);
        const std::string url =
            sys::Json::decode(kept->body).value_or(sys::Value())["data"]["url"].asString();
        ASSERT_NE(url.find("/im/files/"), std::string::npos) << kept->body;
        uploads.emplace_back(url.substr(url.find("/im/files/")), bytes);
    }
    const std::vector<std::string> starts[] = {{}, {"--reset"}};
    for (const auto& arguments : starts) {
        const std::string how = arguments.empty() ? "plain" : "to reset it";
        const EndedStart second = startToBeRefused(sandbox() / "service-home", arguments);
        EXPECT_EQ(second.exitStatus, 1) << how << ": " << second.said;
        EXPECT_NE(second.said.find("drapolix-demo-service: " +
                                   (sandbox() / "service-home" / "demoservice").string() +
                                   " is in use by another demo service (process "),
                  std::string::npos)
            << how << ": " << second.said;
        for (const auto& [path, bytes] : uploads) {
            const auto served = http.Get(path);
            ASSERT_TRUE(served) << how;
            EXPECT_TRUE(served->body == bytes) << how << ": " << path;
        }
        EXPECT_TRUE(request("/api/user/search", HttpRequestEngine::kGet,
                            sys::Dictionary{{"nextpage", "0"}}))
            << how << ": his session is kept";
    }
}

// A write past the process's file size limit (`ulimit -f`) fails as on a full disk: it is
// answered 503 "服务器存储空间已满", the service answers on, and it starts again on that store
// under the same limit. The signal such a write raises ended the service at the first write
// that reached the limit (purchase reports filled the store to it), and every start on that
// store after it (exit 153), until someone found the limit.
TEST_F(DemoServiceEndToEndTest, AWritePastTheFileSizeLimitIsAFullDiskAndTheServiceGoesOn) {
    signIn("13800000001");
    const std::string token = UserCenter::currentUserAccessToken();
    const std::filesystem::path home = sandbox() / "service-home";
    ASSERT_EQ(service_->stop(), 0);
    // No room past the store as it stands: its write-ahead log reaches the limit within a hundred
    // writes, and stays full (the store cannot take it in), so the second start finds the
    // store and its log as the first left them, full.
    const auto limit =
        static_cast<rlim_t>(std::filesystem::file_size(home / "demoservice" / "demo.sqlite"));
    // Signed as the engine signs, to the service started here.
    const auto send = [&](const std::string& method, const std::string& path,
                          sys::Dictionary params) -> std::optional<sys::Value> {
        XAuthSign::encryptionWithValueParams(params);
        std::string form;
        for (const auto& [key, value] : params) {
            form += (form.empty() ? "" : "&") + key + "=" + XAuthSign::urlencode(value.asString());
        }
        httplib::Client http("127.0.0.1", service_->port());
        const auto reply = method == "GET"
                               ? http.Get(path + "?" + form)
                               : http.Post(path, form, "application/x-www-form-urlencoded");
        if (!reply) return std::nullopt;
        return sys::Json::decode(reply->body).value_or(sys::Value());
    };
    for (const char* start : {"on the store as it was", "again on the store it filled"}) {
        SCOPED_TRACE(start);
        service_ = std::make_unique<ServiceProcess>(home, std::vector<std::string>{}, limit);
        std::optional<sys::Value> refused;
        for (int n = 0; n < 5000 && !refused; ++n) {
            // A device report kept with the reply to its nonce: rows a write.
            const auto reply = send("POST", "/api/user/user_extend",
                                    {{"token", token},
                                     {"minfo", "phone " + std::to_string(n)},
                                     {"nonce", std::string(start) + std::to_string(n)}});
            ASSERT_TRUE(reply) << "no answer to write " << n << ": the service ended";
            if ((*reply)["errCode"].asInt() != 200) refused = reply;
        }
        ASSERT_TRUE(refused) << "the writes never reached the limit";
        EXPECT_EQ((*refused)["errCode"].asInt(), 503) << sys::Json::encode(*refused);
        EXPECT_EQ((*refused)["errMsg"].asString(), "服务器存储空间已满");
        const auto read = send("GET", "/api/user/search", {{"token", token}, {"nextpage", "0"}});
        ASSERT_TRUE(read) << "the service ended";
        EXPECT_EQ((*read)["errCode"].asInt(), 200) << "reads are answered on a full store";
        EXPECT_EQ(service_->stop(), 0) << "the service stops cleanly";
        service_.reset();
    }
}

// A balance payment whose answer was lost, kept by an earlier version of the app without the
// versions it went out with, goes again after an update of the app and the system and is the
// same payment: its order comes back, and the balance is charged once.
TEST_F(DemoServiceEndToEndTest, ABalancePaymentKeptBeforeAnUpdateIsTheSamePaymentAfterIt) {
    signIn("13800000001");
    const std::string payer = UserCenter::currentUserID();
    const auto balance = [&] {
        const auto reply = request("/callback/pay/pay_type", HttpRequestEngine::kGet, {});
        return reply ? (*reply)["data"]["unused_num"].asString() : std::string();
    };
    const std::string before = balance();
    const sys::Value payment = sys::Value::dictionary(
        {{"price", "5.0"}, {"uid", "2001"}, {"msg", "买杯奶茶"}, {"type", "3"}, {"nonce", "n1"}});
    sys::Config::shared().setForTesting("app_version", "1.0.0");
    const auto first = request(PaidOrders::kPayListsPath, HttpRequestEngine::kGet, payment);
    ASSERT_TRUE(first);
    const std::string order = (*first)["data"]["order_id"].asString();
    ASSERT_FALSE(order.empty());
    // Its answer lost, as the earlier version kept it: the phone's clock and the parameters.
    sys::UserDefaults::standard().setObject(
        sys::Value::array({sys::Value::dictionary(
            {{"order_id", PaidOrders::balanceKey("n1")},
             {"unconfirmed", true},
             {"nonce", "n1"},
             {"payment", sys::Json::encode(payment)},
             {"handed_at", sys::RunLoop::main().date().secondsSince1970}})}),
        std::string(PaidOrders::kKeptKey) + "." + payer);

    sys::Config::shared().setForTesting("app_version", "2.0.0");
    sys::Application::shared().setSystemVersionForTesting("99.0");
    PaidOrders::shared().confirmKept();
    ASSERT_TRUE(loop().runUntil(
        [&] {
            const auto kept = PaidOrders::shared().ordersOf(payer);
            return kept.size() == 1 && kept[0].orderID == order;
        },
        20))
        << "kept under its order, for its red packet";
    EXPECT_EQ(std::stod(before) - std::stod(balance()), 5.0) << "charged once";
}

TEST_F(DemoServiceEndToEndTest, AManSummonsWithALabelFromThePanel) {
    signIn("13800000003");
    const auto window = std::make_shared<sys::Window>();
    window->makeKeyAndVisible();
    const auto manager = sys::Object::make<CallManager>();
    window->addSubview(manager->callView());
    const auto settled = [] { return !engine().manager().isNetworkActive(); };

    // The panel loads the category tree, the hot categories and the day's quota.
    manager->callViewClicked();
    ASSERT_TRUE(loop().runUntil(settled, 20));
    loop().runUntilIdle();
    const auto panel = manager->mensDemainView();
    EXPECT_EQ(panel->callNumber(), "5");
    EXPECT_EQ(panel->clothingArray().size(), 5u);
    ASSERT_EQ(panel->hotArray().size(), 12u);
    EXPECT_EQ(panel->categoryView()->selFirst()->categoryArray().size(), 16u);

    // A hot category becomes the label; the confirm uploads it and the first poll follows.
    panel->categoryView()->collectionView()->selectItem(sys::IndexPath::forItem(0, 0));
    EXPECT_EQ(panel->bottom_selectTItle()->text(), "T恤");
    std::dynamic_pointer_cast<sys::Control>(panel->viewWithTag(MensDemandView::kLabelConfirmTag))
        ->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(loop().runUntil([&] { return manager->type() == CallManager::Calling; }, 20));
    EXPECT_TRUE(service_->waitForLog("summon 1 by user 1003: label"));
    EXPECT_TRUE(
        service_->waitForLog("POST /api/tools/call_info -> 200 (unsigned upload; user 1003)"));
    EXPECT_TRUE(service_->waitForLog("GET /api/tools/call_ns -> 200 (signature ok; user 1003)"));
}

TEST_F(DemoServiceEndToEndTest, AGoddessSwitchesAutoGrabOnAndOpensTheChatOfTheSummonsSheWon) {
    signIn("13900000001");
    const auto delegate = std::make_shared<drapolixAppDelegate>();
    ASSERT_TRUE(sys::Application::shared().launch(delegate));
    loop().runUntilIdle();
    const auto settled = [] { return !engine().manager().isNetworkActive(); };

    // Her tab bar's button presents the grab screen over her home.
    const auto bar = GoddessManagerView::sharedInstance();
    bar->callManager()->currentCallView()->touchesEnded({});
    const auto navigator = delegate->rootNavigatorController();
    const auto grab =
        std::dynamic_pointer_cast<GoddessActionVC>(navigator->presentedViewController());
    ASSERT_TRUE(grab);
    ASSERT_TRUE(loop().runUntil([&] { return grab->model() != nullptr; }, 20));
    clock().advance(sys::ViewController::kTransitionDuration);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(grab->model()->itemArray().size(), 5u);
    EXPECT_EQ(grab->nicknameLabel()->text(), "陈川说：");
    EXPECT_EQ(grab->mineCountLabel()->text(), "我已完成1次抢单");
    EXPECT_FALSE(grab->callManager()->on());

    // Auto-grab on: the service matches her with the latest open summons.
    grab->callManager()->currentCallView()->touchesEnded({});
    ASSERT_TRUE(loop().runUntil([&] { return grab->callManager()->on(); }, 20));
    EXPECT_TRUE(grab->textlabel());
    EXPECT_TRUE(service_->waitForLog("goddess 2001 grabbed summons 7 of user 1003"));

    // The call list shows it won; its row opens the chat with him and the grab screen goes.
    const auto entry = std::dynamic_pointer_cast<sys::Control>(grab->actionListView());
    ASSERT_TRUE(entry);
    entry->sendActions(sys::ControlEvent::TouchUpInside);
    const auto list = grab->view()->findFirst<GoddessActionListView>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(loop().runUntil(settled, 20));
    loop().runUntilIdle();
    ASSERT_EQ(list->model()->modelItemArray().size(), 5u);
    const auto won = std::dynamic_pointer_cast<GodGrabModel>(list->model()->modelItemArray()[0]);
    EXPECT_EQ(won->status(), GodGrabModel::Won);
    EXPECT_EQ(won->nickname(), "陈川");
    list->tableView()->selectRow(sys::IndexPath::forRow(0, 0));
    clock().advance(sys::ViewController::kTransitionDuration);
    const auto chat = std::dynamic_pointer_cast<SmsListVC>(navigator->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->userInfo()->userID(), "1003");
    EXPECT_FALSE(navigator->presentedViewController());
    EXPECT_TRUE(bar->isHidden());

    // The chat's demand strip shows his wanted clothing and size, with the buttons to ask.
    ASSERT_TRUE(loop().runUntil(
        [&] { return !chat->mensRequireView()->requireLabel()->text().empty(); }, 20));
    EXPECT_EQ(chat->mensRequireView()->requireLabel()->text(), "需求：运动鞋");
    EXPECT_EQ(chat->mensRequireView()->sizeLabel()->text(), "体型：172cm 68kg");
    EXPECT_TRUE(chat->mensRequireView()->sizeButton()->isHidden());
}

// What a person does in scripts/run: sign in by phone with the code the service logs, finish
// onboarding by role, edit the profile, quit, and find the session there at the next start.
class AccountEndToEndTest : public DemoServiceEndToEndTest {
protected:
    // Runs the loop, moving the clock on in small steps, until `done` holds.
    bool until(const std::function<bool()>& done) {
        for (int step = 0; step < 400; ++step) {
            if (loop().runUntil(done, 0.05)) return true;
            clock().advance(0.25);
        }
        return done();
    }

    std::shared_ptr<sys::ViewController> top() const {
        const auto navigator = delegate->rootNavigatorController();
        return navigator->viewControllers().back();
    }
    template <class Screen>
    std::shared_ptr<Screen> waitForTop() {
        std::shared_ptr<Screen> screen;
        until([&] { return (screen = std::dynamic_pointer_cast<Screen>(top())) != nullptr; });
        return screen;
    }
    // The sheet on screen (the application's first window holds it), if any.
    static std::shared_ptr<TNActionSheet> sheetShown() {
        for (const auto& window : sys::Application::shared().windows()) {
            if (auto sheet = window->findFirst<TNActionSheet>()) return sheet;
        }
        return nullptr;
    }
    void pressSheetButton(const std::string& title) {
        std::shared_ptr<TNActionSheet> sheet;
        ASSERT_TRUE(until([&] { return (sheet = sheetShown()) != nullptr; }));
        for (const auto& button : sheet->buttons()) {
            if (button->title() == title) button->sendActions(sys::ControlEvent::TouchUpInside);
        }
    }
    void launchApp() {
        delegate = std::make_shared<drapolixAppDelegate>();
        ASSERT_TRUE(sys::Application::shared().launch(delegate));
        loop().runUntilIdle();
    }

    std::shared_ptr<drapolixAppDelegate> delegate;
};

TEST_F(AccountEndToEndTest, NewUsersSignInFinishOnboardingEditAndStaySignedIn) {
    struct Case {
        const char* mobile;
        const char* gender;  // the sheet's item
        const char* home;
    };
    for (const Case& c :
         {Case{"13700000001", "男", "HomeOfMensVC"}, Case{"13700000002", "女", "GoddessHomeVC"}}) {
        SCOPED_TRACE(c.mobile);
        launchApp();
        const auto login = waitForTop<LoginVC>();
        ASSERT_TRUE(login);
        login->phoneLogin();
        const auto phone = waitForTop<PhoneLoginVC>();
        ASSERT_TRUE(phone);
        phone->phoneField()->setText(c.mobile);
        phone->authCodeBtn()->sendActions(sys::ControlEvent::TouchUpInside);
        const auto line = service_->waitForLog(std::string("code for ") + c.mobile + ": ");
        ASSERT_TRUE(line);
        phone->authCodeField()->setText(line->substr(line->size() - 6));
        phone->loginButton()->sendActions(sys::ControlEvent::TouchUpInside);

        const auto basic = waitForTop<ModifyUserInfoVC>();
        ASSERT_TRUE(basic) << "a new number starts onboarding";
        basic->avatarView()->gestureRecognizers().front()->setState(
            sys::GestureRecognizerState::Ended);
        std::shared_ptr<sys::ImagePicker> picker;
        ASSERT_TRUE(until([&] {
            picker = std::dynamic_pointer_cast<sys::ImagePicker>(basic->presentedViewController());
            return picker != nullptr;
        }));
        picker->pickImageForTesting(
            sys::Image::blank({60, 60}, 1, sys::Color::rgb255(90, 40, 160)));
        basic->nicknameField()->setText("新朋友");
        basic->genderButton()->sendActions(sys::ControlEvent::TouchUpInside);
        pressSheetButton(c.gender);
        ASSERT_TRUE(until([&] { return !sheetShown(); }));
        basic->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);

        const auto styles = waitForTop<UserGuideStyleVC>();
        ASSERT_TRUE(styles);
        ASSERT_TRUE(
            until([&] { return styles->collectionViewModel()->modelItemArray().size() > 2; }));
        styles->collectionView()->selectItem(sys::IndexPath::forItem(0, 0));
        styles->collectionView()->selectItem(sys::IndexPath::forItem(2, 0));
        styles->onConfirmButtonClicked();
        if (std::string(c.gender) == "女") {
            // The demo asks new goddesses to complete their profile.
            const auto completion = waitForTop<UserGuideInfoModificationVC>();
            ASSERT_TRUE(completion);
            completion->confirmButtonClicked();
        }
        ASSERT_TRUE(until([&] {
            return delegate->rootNavigatorController()->viewControllers().front()->className() ==
                   c.home;
        }));
        const auto user = UserCenter::sharedInstance().currentUserInfo();
        EXPECT_FALSE(user->isFirst());
        EXPECT_TRUE(user->avatarUrl().starts_with(service_->baseUrl() + "/upload/"))
            << user->avatarUrl();
        EXPECT_EQ(user->kidName().find(','), user->kidName().rfind(',')) << "two styles";

        auto editor = sys::Object::make<PersonalInfoModificationVC>();
        delegate->rootNavigatorController()->pushViewController(editor, false);
        loop().runUntilIdle();
        editor->tableView()->selectRow(
            sys::IndexPath::forRow(std::string(c.gender) == "女" ? 7 : 6, 0));
        const auto input = waitForTop<PersonalInfoInputVC>();
        ASSERT_TRUE(input);
        input->textView()->setText("爬山");
        input->navigationItem()->rightBarButtonItem()->sendAction();
        ASSERT_TRUE(until(
            [&] { return UserCenter::sharedInstance().currentUserInfo()->hobbies() == "爬山"; }));

        // Quit and start again: the session comes back from its file.
        UserCenter::sharedInstance().resetForTesting();
        launchApp();
        EXPECT_EQ(delegate->rootNavigatorController()->viewControllers().front()->className(),
                  c.home);
        ASSERT_TRUE(UserCenter::hasLogin());
        EXPECT_EQ(UserCenter::sharedInstance().currentUserInfo()->hobbies(), "爬山");
        EXPECT_EQ(UserCenter::sharedInstance().currentUserInfo()->nickName(), "新朋友");
        UserCenter::sharedInstance().logout();
        loop().runUntilIdle();
    }
}

TEST_F(AccountEndToEndTest, WeChatSignInStartsOnboardingAndFindsTheAccountAgain) {
    std::string firstUid;
    for (const bool isNew : {true, false}) {
        SCOPED_TRACE(isNew ? "new" : "known");
        launchApp();
        const auto login = waitForTop<LoginVC>();
        ASSERT_TRUE(login);
        login->wechatLogin();
        // WeChat approves and opens the app with its answer.
        auto& kit = sys::WeChatKit::shared();
        ASSERT_FALSE(kit.authRequests().empty());
        sys::Application::shared().receiveOpenURL(kit.returnURL({sys::WeChatResponse::Kind::Auth,
                                                                 sys::WeChatResponse::kSuccess,
                                                                 sys::WeChatKit::kDemoAuthCode,
                                                                 kit.authRequests().back().state,
                                                                 {}}),
                                                  "com.tencent.xin");
        const auto basic = waitForTop<ModifyUserInfoVC>();
        ASSERT_TRUE(basic) << "onboarding is not finished";
        const auto user = UserCenter::sharedInstance().currentUserInfo();
        EXPECT_EQ(user->nickName(), "微信用户");
        EXPECT_EQ(user->city(), "深圳");
        if (isNew) {
            firstUid = user->userID();
        } else {
            EXPECT_EQ(user->userID(), firstUid) << "one account per WeChat user";
        }
        UserCenter::sharedInstance().logout();
        loop().runUntilIdle();
    }
}

TEST_F(DemoServiceEndToEndTest, TheGoodsFilterNarrowsTheSeededGoodsForAMan) {
    signIn("13900000001");
    const auto chooser = sys::View::make<GoodsCategoryView>(sys::Rect{0, 0, 320, 387});
    ASSERT_TRUE(loop().runUntil([] { return !engine().manager().isNetworkActive(); }, 20));
    ASSERT_EQ(chooser->tableView()->numberOfRowsInSection(0), 5);
    EXPECT_EQ(chooser->collectionView()->numberOfItemsInSection(0), 16);

    const auto holder = sys::View::make<GoodsFilterDisplayView>(sys::Rect{0, 0, 320, 568});
    holder->viewShow(false, false);
    holder->setCustomerID("1001");
    holder->setTmpTid("101");
    holder->viewShow(true, false);
    const auto& panel = *holder->filterView();
    ASSERT_TRUE(loop().runUntil([&] { return panel.count().has_value(); }, 20));
    EXPECT_EQ(panel.count(), "3");
    ASSERT_TRUE(panel.model());
    EXPECT_EQ(panel.model()->brandList().size(), 3u);
    ASSERT_EQ(panel.model()->selectorsArray().size(), 1u);
    EXPECT_EQ(panel.model()->selectorsArray()[0]->detailContent(), "180cm 72kg");

    panel.slider()->setLowerValue(60);
    panel.slider()->setUpperValue(300);
    holder->filterView()->sliderValueChangedDidEnd();
    ASSERT_TRUE(loop().runUntil([&] { return panel.count() == "2"; }, 20));
}

TEST_F(DemoServiceEndToEndTest, AMansWardrobeAnswersAreSavedAndHisGoddessReadsThem) {
    signIn("13800000001");
    const auto window = std::make_shared<sys::Window>();
    window->makeKeyAndVisible();
    const auto settled = [] { return !engine().manager().isNetworkActive(); };
    std::vector<sys::Value> results;
    const auto keep = [&](bool cancelled, const sys::Value& result) {
        if (!cancelled) results.push_back(result);
    };

    // His size: the seeded price range is marked; the sliders' values are saved.
    auto size = sys::View::make<PrivateSizeView>(window->bounds(), "1001", keep);
    size->setGoddessID("2001");
    window->addSubview(size);
    ASSERT_TRUE(loop().runUntil([&] { return size->priceID() == "2"; }, 20));
    EXPECT_EQ(size->height(), "180");
    size->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(loop().runUntil([&] { return results.size() == 1; }, 20));
    EXPECT_TRUE(service_->waitForLog("size of user 1001 saved: 180cm 72kg 1998"));

    // His style: the first style is chosen and saved.
    auto style = sys::View::make<PrivateStyleView>(window->bounds(), "1001", keep);
    window->addSubview(style);
    ASSERT_TRUE(loop().runUntil([&] { return !style->styleArray().empty(); }, 20));
    EXPECT_EQ(style->selKid(), "1");
    style->didSelectItemAtIndexPath(*style->collectionView(), sys::IndexPath::forItem(2, 0));
    style->confirmButton()->sendActions(sys::ControlEvent::TouchUpInside);
    ASSERT_TRUE(loop().runUntil([&] { return results.size() == 2; }, 20));
    EXPECT_EQ(results[1]["name"].asString(), style->styleArray()[2]->name());

    // His goddess sees the same answers, and his photos.
    signIn("13900000001");
    auto seen = sys::View::make<PrivateStyleView>(window->bounds(), "1001", keep);
    window->addSubview(seen);
    auto photos = sys::View::make<PrivatePhotoView>(window->bounds(), "1001", keep);
    window->addSubview(photos);
    ASSERT_TRUE(loop().runUntil(settled, 20));
    loop().runUntilIdle();
    EXPECT_EQ(seen->selKid(), style->styleArray()[2]->id());
    EXPECT_EQ(photos->albumArray().size(), 2u) << "the seeded photos, no add entry";
}

// The service with the IM server, as scripts/run starts them: its scripted goddesses chat.
class ChatEndToEndTest : public DemoServiceEndToEndTest {
protected:
    std::vector<std::string> serviceArguments() const override {
        return {"--im-data", prosody_.dataFolder().string(), "--im-domain", prosody_.domain(),
                "--im-port", std::to_string(prosody_.port())};
    }

    testing::ProsodyServer prosody_;
};

// A man's session on the IM server: the texts that reach it from one account, and his texts
// once the server took them.
// The man's side of a chat: the partner's texts, each message once. A goddess sends an answer
// again under its id until the server confirms it, so one may arrive twice; a phone's store
// keeps it once, and so does this.
struct ManOnTheIMServer : sys::IMTransport::Listener {
    ManOnTheIMServer(const sys::XmppTransport::Settings& settings, std::string partner,
                     std::set<std::string>& seenIds)
        : transport(settings), partner(std::move(partner)), seenIds(seenIds) {
        transport.setListener(this);
    }
    ~ManOnTheIMServer() override { transport.setListener(nullptr); }
    void transportDidReceive(std::vector<sys::IMPacket> packets, bool) override {
        for (const auto& packet : packets) {
            const sys::ArrayPtr bodies = packet.bodies.asArray();
            if (packet.from != partner || !bodies || bodies->empty()) continue;
            if (!seenIds.insert(packet.id).second) continue;
            texts.push_back((*bodies)[0]["text"].asString());
        }
    }
    void transportDidLoseConnection(const sys::Error&) override {}
    void transportDidReconnect(std::optional<sys::Error>) override {}

    sys::XmppTransport transport;
    const std::string partner;
    std::set<std::string>& seenIds;
    std::vector<std::string> texts;
};

// Prosody is killed twice and the service restarted while a man chats with a scripted goddess:
// each of his texts has one answer, the first the greeting, none of them again.
TEST_F(ChatEndToEndTest, AGoddessAnswersEachMessageOnceThroughRestartsOfProsodyAndTheService) {
    // Each server goes away only once all nine seeded goddesses are in: the test is about
    // answers, not about logins cut short.
    constexpr std::size_t kGoddesses = 9;
    const char* online = "is online";
    ASSERT_TRUE(service_->waitForLines(online, kGoddesses));
    signIn("13800000001");
    const std::string password = UserCenter::sharedInstance().currentUserInfo()->imPassword();
    ASSERT_FALSE(password.empty());
    const auto account = [](const char* uid) { return sys::Digest::md5Hex(uid).substr(8, 16); };
    sys::XmppTransport::Settings im;
    im.port = prosody_.port();
    im.domain = prosody_.domain();
    im.fileHost = service_->baseUrl();

    std::vector<std::string> heard;
    std::set<std::string> seenIds;
    std::unique_ptr<ManOnTheIMServer> man;
    const auto logIn = [&] {
        if (man) heard.insert(heard.end(), man->texts.begin(), man->texts.end());
        man = std::make_unique<ManOnTheIMServer>(im, account("2001"), seenIds);
        bool in = false;
        man->transport.login(account("1001"), password,
                             [&](std::optional<sys::Error> e) { in = !e; });
        ASSERT_TRUE(loop().runUntil([&] { return in; }, 30));
    };
    int sent = 0;
    // Sends a text and waits for as many answers as texts were sent.
    const auto write = [&](const std::string& text) {
        sys::IMPacket packet;
        packet.id = "e2e-" + std::to_string(++sent);
        packet.to = account("2001");
        packet.bodies = sys::Value(sys::Array{sys::IMMessageBody::textBody(text).wireRecord()});
        bool confirmed = false;
        man->transport.send(packet,
                            [&](std::optional<sys::Error> e, std::int64_t) { confirmed = !e; });
        ASSERT_TRUE(loop().runUntil([&] { return confirmed; }, 30));
        ASSERT_TRUE(loop().runUntil(
            [&] { return heard.size() + man->texts.size() >= std::size_t(sent); }, 30));
    };

    logIn();
    write("你好");
    write("想要通勤的");
    ASSERT_EQ(service_->stop(), 0);
    service_ = std::make_unique<ServiceProcess>(sandbox() / "service-home", serviceArguments());
    ASSERT_TRUE(service_->waitForLines(online, kGoddesses));
    write("有白衬衫吗");
    for (std::size_t kill = 1; kill <= 2; ++kill) {
        prosody_.kill();
        prosody_.start();
        ASSERT_TRUE(service_->waitForLines(online, kGoddesses * (1 + kill))) << "they are back";
        logIn();
        write("再来几件");
    }
    write("有精选集推荐吗");
    const std::string omnibus = "推荐给你一套搭配";
    ASSERT_TRUE(
        loop().runUntil([&] { return !man->texts.empty() && man->texts.back() == omnibus; }, 30));
    heard.insert(heard.end(), man->texts.begin(), man->texts.end());
    const std::string pick = "看看我帮你挑的3件衣服";
    EXPECT_EQ(heard,
              (std::vector<std::string>{"你好，我是苏小暖，很高兴为你搭配！说说你想要什么风格吧。",
                                        pick, pick, pick, pick, omnibus}));
}

}  // namespace
