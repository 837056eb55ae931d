// The app's every way of ending, many times over: the real binary, each run in a fresh home,
// ended by SIGINT, SIGTERM, --print-tree, --screenshot, the desktop window's close (on an X
// server of the test's own, Xvfb) and a logout followed by the close; the signals and the close
// right after start and a moment later; on an empty home and on a signed-in one. Every run
// must end with status 0, no signal, no thread left when main returns and, in the sanitized
// tree, nothing reported. The threads are read from outside: the app runs with StopAtEnd.cpp
// preloaded, which stops it once main has returned, and the test reads /proc/<pid>/task then.
// The runs go in parallel; DRAPOLIX_EXIT_RUNS says how many of each (50 unless set),
// DRAPOLIX_EXIT_APP which program (this tree's unless set).

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/FreshHome.h"
#include "testing/ChildProcess.h"
#include "testing/FakeService.h"
#include "testing/XServer.h"

// Last: Xlib's macros (None, Status, Bool...) meet nothing else.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every wait of a run on the app is bounded by this: a run that takes longer has hung.
constexpr auto kPatience = 120s;
// The app's runs at once (app/CMakeLists.txt reserves as many processors for the test).
constexpr unsigned kRunsAtOnce = 4;

// Ports nothing listens on: the API and the IM service are out of reach.
constexpr const char* kClosedApi = "http://127.0.0.1:9";
constexpr const char* kClosedImPort = "9";

enum class Way { Interrupt, Terminate, PrintTree, Screenshot, Close, LogoutThenClose };
enum class When { AtStart, Later, Once };

struct Case {
    Way way;
    When when;
    bool signedIn;

    bool windowed() const { return way == Way::Close || way == Way::LogoutThenClose; }

    std::string name() const {
        static const std::map<Way, const char*> ways = {
            {Way::Interrupt, "SIGINT"},       {Way::Terminate, "SIGTERM"},
            {Way::PrintTree, "--print-tree"}, {Way::Screenshot, "--screenshot"},
            {Way::Close, "window close"},     {Way::LogoutThenClose, "logout, then close"}};
        std::string text = ways.at(way);
        if (when == When::AtStart) text += " right after start";
        if (when == When::Later) text += " a moment later";
        return text + (signedIn ? ", signed-in home" : ", empty home");
    }
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (bool signedIn : {false, true}) {
        for (Way way : {Way::Interrupt, Way::Terminate, Way::Close}) {
            for (When when : {When::AtStart, When::Later}) cases.push_back({way, when, signedIn});
        }
        cases.push_back({Way::PrintTree, When::Once, signedIn});
        cases.push_back({Way::Screenshot, When::Once, signedIn});
    }
    cases.push_back({Way::LogoutThenClose, When::Once, true});
    return cases;
}

// The program under test: this tree's, unless DRAPOLIX_EXIT_APP names another (to show what
// an earlier build does).
std::string appUnderTest() {
    const char* other = std::getenv("DRAPOLIX_EXIT_APP");
    return other && *other ? other : DRAPOLIX_APP;
}

int runsPerCase() {
    if (const char* text = std::getenv("DRAPOLIX_EXIT_RUNS"); text && std::atoi(text) > 0) {
        return std::atoi(text);
    }
    return 50;
}

// A goddess signed in: her home asks the service for her data at once.
void signIn(const fs::path& home) {
    fs::create_directories(home / "Library");
    std::ofstream(home / "Library" / "currentLoginUser")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\"><dict>\n"
           "<key>uid</key><string>1001</string>\n"
           "<key>token</key><string>token-1001</string>\n"
           "<key>im_password</key><string>im-secret</string>\n"
           "<key>nickname</key><string>Tester</string>\n"
           "<key>sex</key><integer>2</integer>\n"
           "</dict></plist>\n";
}

// One connection to the X server, watching the top-level windows that appear.
class XWatch {
public:
    explicit XWatch(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
        if (!dpy_) return;
        XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
        XSync(dpy_, False);
    }
    ~XWatch() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool ok() const { return dpy_ != nullptr; }

    // Waits until a window of the process `pid` (its _NET_WM_PID) is mapped.
    std::optional<Window> mappedWindowOf(pid_t pid, std::chrono::steady_clock::duration timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            while (XPending(dpy_) > 0) {
                XEvent event;
                XNextEvent(dpy_, &event);
                if (event.type == MapNotify && pidOf(event.xmap.window) == pid) {
                    return event.xmap.window;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
        }
    }

    // What the window manager's close button sends.
    void askToClose(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, window, False, NoEventMask, &event);
        XSync(dpy_, False);
    }

private:
    pid_t pidOf(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        pid_t pid = 0;
        if (XGetWindowProperty(dpy_, window, XInternAtom(dpy_, "_NET_WM_PID", False), 0, 1, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data && count == 1 && format == 32) {
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        }
        if (data) XFree(data);
        return pid;
    }

    Display* dpy_;
};

// Waits until `path` is gone, woken by the folder's changes (inotify), at most `timeout`.
bool waitUntilGone(const fs::path& path, std::chrono::steady_clock::duration timeout) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0) return false;
    ::inotify_add_watch(watch, path.parent_path().c_str(), IN_DELETE | IN_MOVED_FROM);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool gone = false;
    for (;;) {
        if (!fs::exists(path)) {
            gone = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{watch, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) > 0) {
            char events[4096];
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
    }
    ::close(watch);
    return gone;
}

// The names of the threads of the (stopped) process `pid` besides its main thread; none when
// its task list cannot be read whole.
std::optional<std::vector<std::string>> otherThreadsOf(pid_t pid) {
    std::vector<std::string> names;
    bool mainSeen = false;
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    std::error_code ec;
    for (fs::directory_iterator it(tasks, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() == std::to_string(pid)) {
            mainSeen = true;
            continue;
        }
        std::string name = "?";
        std::getline(std::ifstream(it->path() / "comm"), name);
        names.push_back(name);
    }
    if (ec || !mainSeen) return std::nullopt;
    return names;
}

struct Outcome {
    bool ok = false;
    std::string why;  // when not
};

class Runner {
public:
    // `leaveThread`: the preloaded shim leaves a thread of its own running when main returns.
    Runner(std::string display, std::string serviceUrl, bool leaveThread = false)
        : display_(std::move(display)),
          serviceUrl_(std::move(serviceUrl)),
          leaveThread_(leaveThread) {}

    Outcome run(const Case& c, int index) {
        const apptest::FreshHome home("drapolix-exit-" + std::to_string(index));
        if (c.signedIn) signIn(home.path());
        return runIn(c, home.path());
    }

private:
    Outcome runIn(const Case& c, const fs::path& home) {
        std::vector<std::string> args = {"env",
                                         "-u",
                                         "DISPLAY",
                                         "-u",
                                         "WAYLAND_DISPLAY",
                                         "DRAPOLIX_HOME=" + home.string(),
                                         "DRAPOLIX_IM_PORT=" + std::string(kClosedImPort)};
        args.push_back("DRAPOLIX_API_HOST=" +
                       (c.way == Way::LogoutThenClose ? serviceUrl_ : std::string(kClosedApi)));
        if (c.windowed()) args.push_back("DISPLAY=" + display_);
        args.push_back("LD_PRELOAD=" DRAPOLIX_STOP_AT_END);
        // A sanitizer runtime linked as a library would refuse to come after the shim.
        const char* asan = std::getenv("ASAN_OPTIONS");
        args.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                       ":verify_asan_link_order=0");
        if (leaveThread_) args.push_back("DRAPOLIX_EXIT_LEAVE_THREAD=1");
        // Right after start, the signal comes as the app's dynamic loader begins (sent by the
        // loader's auditor): before it maps the app's libraries, before any code of the program.
        const bool signalAtOnce =
            c.when == When::AtStart && (c.way == Way::Interrupt || c.way == Way::Terminate);
        if (signalAtOnce) {
            const int number = c.way == Way::Interrupt ? SIGINT : SIGTERM;
            args.push_back("LD_AUDIT=" DRAPOLIX_SIGNAL_AT_LOAD);
            args.push_back("DRAPOLIX_EXIT_SIGNAL_AT_LOAD=" + std::to_string(number));
        }
        args.push_back(appUnderTest());
        if (c.way == Way::PrintTree) args.push_back("--print-tree");
        if (c.way == Way::Screenshot) {
            args.push_back("--screenshot");
            args.push_back((home / "shot.png").string());
        }
        if (c.windowed()) {
            args.push_back("--zoom");
            args.push_back("1");
        }

        std::unique_ptr<XWatch> x;
        if (c.windowed()) {
            x = std::make_unique<XWatch>(display_);
            if (!x->ok()) return {false, "no connection to the X server"};
        }
        testing::ChildProcess app(args);
        if (!app.started()) return {false, "not started"};
        const pid_t pid = app.pid();
        const auto printed = [](const std::string& out) {
            return out.find("Window (") != std::string::npos;
        };
        const auto registered = [](const std::string& out) {
            return out.find("push service: registered as") != std::string::npos;
        };
        std::string failure;
        switch (c.way) {
            case Way::Interrupt:
            case Way::Terminate: {
                const int number = c.way == Way::Interrupt ? SIGINT : SIGTERM;
                if (signalAtOnce) break;
                if (!app.waitForOutput(printed, kPatience)) failure = "never ready for the signal";
                app.signal(number);
                break;
            }
            case Way::PrintTree:
            case Way::Screenshot:
                break;
            case Way::Close: {
                const auto window = x->mappedWindowOf(pid, kPatience);
                if (!window) {
                    failure = "no window";
                    break;
                }
                if (c.when == When::Later && !app.waitForOutput(registered, kPatience)) {
                    failure = "start-up never came that far";
                }
                x->askToClose(*window);
                break;
            }
            case Way::LogoutThenClose: {
                const auto window = x->mappedWindowOf(pid, kPatience);
                if (!window) {
                    failure = "no window";
                    break;
                }
                // The service says the login expired: the app logs the user out by itself.
                const fs::path user = home / "Library" / "currentLoginUser";
                if (!waitUntilGone(user, kPatience)) {
                    failure = "never logged out";
                }
                x->askToClose(*window);
                break;
            }
        }
        // Stopped once main has returned: the threads that still run then, read from outside.
        bool stoppedAtEnd = false;
        std::optional<std::vector<std::string>> leftAtEnd;
        if (failure.empty() && app.waitUntilStopped()) {
            stoppedAtEnd = true;
            leftAtEnd = otherThreadsOf(pid);
            app.resume();
        }
        if (!failure.empty()) app.signal(SIGKILL);
        const int status = app.wait();
        const std::string out = app.output();
        if (!failure.empty()) return {false, failure};
        if (status != 0) {
            const std::string how = status > 128 ? "ended by signal " + std::to_string(status - 128)
                                                 : "status " + std::to_string(status);
            return {false, how + "; its last words: " +
                               out.substr(out.size() > 2000 ? out.size() - 2000 : 0)};
        }
        if (!stoppedAtEnd) return {false, "ended without returning from main"};
        if (!leftAtEnd) return {false, "its task list could not be read"};
        if (!leftAtEnd->empty()) {
            std::string names;
            for (const std::string& name : *leftAtEnd) names += " " + name;
            return {false,
                    std::to_string(leftAtEnd->size()) + " threads ran when main returned:" + names};
        }
        for (const char* bad : {"threads still run at exit", "Sanitizer", "runtime error"}) {
            if (out.find(bad) != std::string::npos) {
                const auto at = out.find(bad);
                return {false, out.substr(at > 200 ? at - 200 : 0, 600)};
            }
        }
        if (c.way == Way::PrintTree && !printed(out)) return {false, "no tree printed"};
        if (c.way == Way::Screenshot && !fs::exists(home / "shot.png")) {
            return {false, "no screenshot"};
        }
        return {true, {}};
    }

    std::string display_;
    std::string serviceUrl_;
    bool leaveThread_;
};

// The look from outside can fail: a thread that runs when main returns, one the app's own look
// at its threads (before main returns) never sees, ends the run badly.
TEST(ExitTest, AThreadRunningWhenMainReturnsIsFoundFromOutside) {
    Runner runner("", kClosedApi, true);
    const Outcome outcome = runner.run({Way::PrintTree, When::Once, false}, 0);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.why, "1 threads ran when main returned: left-at-exit");
}

TEST(ExitTest, EveryWayOfEndingEndsWithStatusZeroEveryTime) {
    const testing::XServer xserver;
    if (xserver.display().empty()) GTEST_SKIP() << "no X server (Xvfb) for the desktop window";
    XInitThreads();
    // Every request of a signed-in user answers that the login expired.
    testing::FakeService service;
    service.replyToEveryOtherRequest([](const testing::RecordedRequest&) {
        return testing::FakeReply{R"({"errCode":1,"errMsg":"请重新登录"})"};
    });

    const std::vector<Case> cases = allCases();
    const int runs = runsPerCase();
    struct Job {
        std::size_t caseIndex;
        int index;
    };
    std::vector<Job> jobs;
    // Interleaved, so that every case meets every other running beside it.
    for (int r = 0; r < runs; ++r) {
        for (std::size_t c = 0; c < cases.size(); ++c) {
            jobs.push_back({c, static_cast<int>(jobs.size())});
        }
    }
    std::vector<std::vector<std::string>> failures(cases.size());
    std::vector<double> busy(cases.size());
    std::mutex mutex;
    std::atomic<std::size_t> next = 0;
    // As many at a time as CTest reserves for it (PROCESSORS), whatever the machine: the runs
    // meet each other the same way on two cores as on many, and a busy machine makes them slower,
    // not more.
    const unsigned workers = kRunsAtOnce;
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            Runner runner(xserver.display(), service.baseUrl());
            for (std::size_t j; (j = next++) < jobs.size();) {
                const auto start = std::chrono::steady_clock::now();
                const Outcome outcome = runner.run(cases[jobs[j].caseIndex], jobs[j].index);
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                std::lock_guard lock(mutex);
                busy[jobs[j].caseIndex] += took.count();
                if (!outcome.ok) failures[jobs[j].caseIndex].push_back(outcome.why);
            }
        });
    }
    for (auto& t : pool) t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("%d runs of each of %zu ways of ending, %u at a time, in %.1f s:\n", runs,
                cases.size(), workers, seconds);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        std::printf("  %-50s %zu of %d ended badly (%.2f s a run)\n", cases[c].name().c_str(),
                    failures[c].size(), runs, busy[c] / runs);
        EXPECT_TRUE(failures[c].empty())
            << cases[c].name() << ": " << failures[c].size() << " of " << runs
            << " ended badly; the first: " << failures[c].front();
    }
}

}  // namespace
