#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testing {

// How often each thread of a process went to sleep and was woken, or was put aside for
// another, so far: its voluntary and involuntary context switches as /proc counts them. A thread
// that waits without a time-out for something that does not come adds nothing.
struct ThreadSwitches {
    pid_t tid = 0;
    std::string name;  // /proc/<pid>/task/<tid>/comm
    std::uint64_t switches = 0;
    // Of those, the times the thread gave up its core itself (it waited); the rest are
    // preemptions, which other work on a busy machine causes.
    std::uint64_t voluntary = 0;
};

// Every thread of the process (this one when 0); empty when it is gone.
std::vector<ThreadSwitches> threadSwitches(pid_t pid = 0);

// The sum over this process's threads of that name.
std::uint64_t switchesOf(std::string_view threadName);
// The same, only the switches where a thread of that name waited.
std::uint64_t waitsOf(std::string_view threadName);

// Whether every thread of this process of that name (one at least) sleeps in poll() with no
// time-out (or one of an hour or more): nothing but what comes for it wakes it. A thread that
// runs, waits for a lock or sleeps for a while is not there yet; a test waits for this before it
// counts a quiet span, however long the thread takes to get there on a busy machine.
bool waitsOnlyForWhatComes(std::string_view threadName);

// The switches of a process's threads over a span, by thread name. A thread born during the span
// counts from its birth; one that ends during it counts up to the last look that saw it (what it
// did after that is lost, so look often while the span runs; a thread born and ended between two
// looks is not seen). A thread id taken again by a new thread is told by its count starting over.
class WakeUpSpan {
public:
    // The span starts: a first look at the process (this one when 0). The thread `looker`, when
    // given, is left out: the one that does the looking, in this process.
    explicit WakeUpSpan(pid_t pid = 0, pid_t looker = 0);
    void look();
    // A last look: the switches of the span so far, by thread name.
    std::map<std::string, std::uint64_t> end();

private:
    struct Seen {
        std::string name;
        std::uint64_t atStart = 0;
        std::uint64_t latest = 0;
    };
    pid_t pid_;
    pid_t looker_;
    std::map<pid_t, Seen> threads_;
    // Threads whose id came back with a new thread.
    std::map<std::string, std::uint64_t> earlier_;
};

}  // namespace testing
