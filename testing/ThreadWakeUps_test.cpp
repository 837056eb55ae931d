#include "testing/ThreadWakeUps.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

namespace testing {
namespace {

// A pipe a thread blocks on until a byte comes.
class Gate {
public:
    Gate() { EXPECT_EQ(::pipe(ends_), 0); }
    ~Gate() {
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    void open() { EXPECT_EQ(::write(ends_[1], "x", 1), 1); }
    int readEnd() const { return ends_[0]; }
    void pass() {
        char byte = 0;
        EXPECT_EQ(::read(ends_[0], &byte, 1), 1);
    }

private:
    int ends_[2] = {-1, -1};
};

// Whether the thread `tid` of this process sleeps (blocked in the kernel) right now.
bool sleeping(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto state = line.rfind(") ");
    return state != std::string::npos && line.compare(state + 2, 1, "S") == 0;
}

TEST(WakeUpSpanTest, AThreadBornAndEndedDuringTheSpanCounts) {
    WakeUpSpan span;
    Gate wake;
    Gate counted;
    Gate leave;
    std::atomic<pid_t> tid = 0;
    std::uint64_t ownCount = 0;
    std::thread probe([&] {
        ::pthread_setname_np(::pthread_self(), "probe");
        tid = ::gettid();
        wake.pass();  // it sleeps here until the span's owner wakes it
        ownCount = switchesOf("probe");
        counted.open();
        leave.pass();
    });
    while (tid == 0 || !sleeping(tid)) std::this_thread::yield();
    wake.open();
    counted.pass();
    span.look();
    leave.open();
    probe.join();

    const auto switches = span.end();
    ASSERT_GE(ownCount, 1u) << "it slept once at least";
    ASSERT_TRUE(switches.contains("probe"));
    EXPECT_GE(switches.at("probe"), ownCount);
}

TEST(WakeUpSpanTest, TheLookingThreadIsLeftOut) {
    WakeUpSpan span(0, ::gettid());
    for (int i = 0; i < 5; ++i) span.look();
    std::string me(16, '\0');
    ::pthread_getname_np(::pthread_self(), me.data(), me.size());
    me.resize(me.find('\0'));
    EXPECT_FALSE(span.end().contains(me));
}

// A thread asleep in poll() counts only when its wait has no end of its own: no time-out, or
// one of an hour or more. A wait that ends by itself, or none at all, does not.
TEST(WaitsOnlyForWhatComesTest, OnlyAPollWithoutALimitCounts) {
    EXPECT_FALSE(waitsOnlyForWhatComes("nobody-named")) << "no such thread";
    const struct {
        int timeoutMs;
        bool counts;
    } cases[] = {{-1, true}, {std::numeric_limits<int>::max(), true}, {600'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeoutMs);
        Gate wake;
        std::atomic<pid_t> tid = 0;
        std::thread poller([&] {
            ::pthread_setname_np(::pthread_self(), "poller");
            tid = ::gettid();
            pollfd fd{wake.readEnd(), POLLIN, 0};
            ::poll(&fd, 1, c.timeoutMs);
        });
        while (tid == 0 || !sleeping(tid)) std::this_thread::yield();
        EXPECT_EQ(waitsOnlyForWhatComes("poller"), c.counts);
        wake.open();
        poller.join();
    }
}

}  // namespace
}  // namespace testing
