// Wake-ups at rest, counting every thread of a process: how often its threads went to sleep
// and were woken, or were put aside for another (voluntary and involuntary context switches,
// /proc/<pid>/task/*/status), over a span, by thread name and in all.
//
//   drapolix_wakeups PID SECONDS   a running process, the app in a chat at rest for instance
//   drapolix_wakeups --kit SECONDS this process with the kit's IM stream logged in to a prosody
//                                  of its own on loopback, over a plain connection and over TLS
//                                  (a self-signed certificate the stream is told to trust)
//
// Prints one line per thread name ("<name> <wake-ups a second>") and then
// "total <wake-ups a second>". The threads are looked at every 50 ms through the span
// (testing::WakeUpSpan): a thread that starts during it counts from its start, one that ends
// counts up to the last look before its end. In --kit the program's main thread does the looking
// and is left out; the stream's threads are every other thread of this process.
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/kits/im/XmppStream.h"
#include "testing/ProsodyServer.h"
#include "testing/ThreadWakeUps.h"

namespace {

// Between two looks at the threads.
constexpr auto kLookEvery = std::chrono::milliseconds(50);

// Wake-ups a second over `seconds` of the process `pid` (this one when 0), by thread name; this
// program's thread that looks is left out.
std::map<std::string, double> measure(pid_t pid, double seconds) {
    testing::WakeUpSpan span(pid, pid == 0 ? ::gettid() : 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        // A plain timed wait of this program's own, between looks.
        std::this_thread::sleep_for(kLookEvery);
        span.look();
    }
    std::map<std::string, double> rates;
    for (const auto& [name, switches] : span.end())
        rates[name] = static_cast<double>(switches) / seconds;
    return rates;
}

void print(const std::string& prefix, const std::map<std::string, double>& rates) {
    double total = 0;
    for (const auto& [name, rate] : rates) {
        std::printf("%s%s %.1f\n", prefix.c_str(), name.c_str(), rate);
        total += rate;
    }
    std::printf("%stotal %.1f\n", prefix.c_str(), total);
}

struct Listener : sys::XmppStream::Listener {
    bool connected = false;
    bool ended = false;
    void streamDidConnect() override { connected = true; }
    void streamDidReceive(sys::XmppElement) override {}
    void streamDidDisconnect(sys::XmppStream::Failure, std::string) override { ended = true; }
};

// The kit's stream logged in and left alone: every thread of this process is counted.
int kitAtRest(double seconds) {
    if (!testing::ProsodyServer::isInstalled()) {
        std::fprintf(stderr, "wakeups: prosody is not installed\n");
        return 1;
    }
    for (const bool tls : {false, true}) {
        testing::ProsodyServer server;
        if (tls) {
            const auto certificate = server.offerTls();
            if (certificate.empty()) return 1;
            ::setenv("SSL_CERT_FILE", certificate.c_str(), 1);
        }
        if (!server.addAccount("rest", "secret")) return 1;
        Listener listener;
        sys::XmppStream stream(&listener);
        stream.connect({"127.0.0.1", server.port(), "rest@localhost/bench", "secret", tls});
        auto& loop = sys::RunLoop::main();
        if (!loop.runUntil([&] { return listener.connected || listener.ended; }, 30) ||
            !listener.connected) {
            std::fprintf(stderr, "wakeups: no session with the server\n");
            return 1;
        }
        // What the login set off settles first.
        loop.runUntil([] { return false; }, 1);
        // The main thread looks through the span: a stream at rest posts nothing to it.
        print(tls ? "kit-tls " : "kit-plain ", measure(0, seconds));
        stream.disconnect();
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: drapolix_wakeups PID SECONDS | drapolix_wakeups --kit SECONDS\n");
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    if (seconds <= 0) return 2;
    if (std::string(argv[1]) == "--kit") return kitAtRest(seconds);
    const pid_t pid = static_cast<pid_t>(std::atol(argv[1]));
    if (pid <= 0 || testing::threadSwitches(pid).empty()) {
        std::fprintf(stderr, "wakeups: no process %s\n", argv[1]);
        return 1;
    }
    print("", measure(pid, seconds));
    return 0;
}
