#pragma once

#include <sys/types.h>

#include <cstdint>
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
};

// Every thread of the process (this one when 0); empty when it is gone.
std::vector<ThreadSwitches> threadSwitches(pid_t pid = 0);

// The sum over this process's threads of that name.
std::uint64_t switchesOf(std::string_view threadName);

}  // namespace testing
