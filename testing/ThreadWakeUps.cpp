#include "testing/ThreadWakeUps.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing {

namespace fs = std::filesystem;

std::vector<ThreadSwitches> threadSwitches(pid_t pid) {
    std::vector<ThreadSwitches> threads;
    const fs::path tasks = fs::path("/proc") / std::to_string(pid ? pid : ::getpid()) / "task";
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
        ThreadSwitches thread;
        thread.tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
        std::ifstream comm(task.path() / "comm");
        std::getline(comm, thread.name);
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            std::istringstream fields(line);
            std::string key;
            std::uint64_t count = 0;
            fields >> key >> count;
            if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
                thread.switches += count;
            }
            if (key == "voluntary_ctxt_switches:") thread.voluntary = count;
        }
        // A thread that ended while it was read is left out.
        if (status.eof()) threads.push_back(std::move(thread));
    }
    return threads;
}

namespace {

// The sum of one count over this process's threads of that name.
std::uint64_t sumOver(std::string_view threadName, std::uint64_t ThreadSwitches::*count) {
    std::uint64_t sum = 0;
    for (const ThreadSwitches& thread : threadSwitches()) {
        if (thread.name == threadName) sum += thread.*count;
    }
    return sum;
}

}  // namespace

namespace {

// The tasks of this process named `threadName`.
std::vector<fs::path> tasksNamed(std::string_view threadName) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name == threadName) found.push_back(task.path());
    }
    return found;
}

// Whether the task sleeps in a poll whose time-out is none or at least an hour. Its "syscall"
// file names the call it is blocked in and the call's arguments ("running" while it runs).
bool pollsWithoutLimit(const fs::path& task) {
    std::ifstream file(task / "syscall");
    long number = -1;
    std::string fds, count, timeout;
    if (!(file >> number >> fds >> count >> timeout)) return false;
    constexpr std::int64_t kHourMs = 3'600'000;
    const auto low = static_cast<std::int32_t>(std::stoull(timeout, nullptr, 16) & 0xFFFFFFFFu);
#ifdef SYS_poll
    if (number == SYS_poll) return low < 0 || low >= kHourMs;
#endif
    // ppoll's third argument points at its time-out: none (0) waits for good.
    return number == SYS_ppoll && std::stoull(timeout, nullptr, 16) == 0;
}

}  // namespace

bool waitsOnlyForWhatComes(std::string_view threadName) {
    const std::vector<fs::path> tasks = tasksNamed(threadName);
    return !tasks.empty() && std::all_of(tasks.begin(), tasks.end(), pollsWithoutLimit);
}

std::uint64_t switchesOf(std::string_view threadName) {
    return sumOver(threadName, &ThreadSwitches::switches);
}

std::uint64_t waitsOf(std::string_view threadName) {
    return sumOver(threadName, &ThreadSwitches::voluntary);
}

WakeUpSpan::WakeUpSpan(pid_t pid, pid_t looker) : pid_(pid), looker_(looker) {
    for (ThreadSwitches& thread : threadSwitches(pid_)) {
        if (thread.tid == looker_) continue;
        threads_[thread.tid] = {std::move(thread.name), thread.switches, thread.switches};
    }
}

void WakeUpSpan::look() {
    for (ThreadSwitches& thread : threadSwitches(pid_)) {
        if (thread.tid == looker_) continue;
        const auto seen = threads_.find(thread.tid);
        if (seen == threads_.end()) {
            threads_[thread.tid] = {std::move(thread.name), 0, thread.switches};
        } else if (thread.switches < seen->second.latest) {
            earlier_[seen->second.name] += seen->second.latest - seen->second.atStart;
            seen->second = {std::move(thread.name), 0, thread.switches};
        } else {
            // A thread may name itself after it starts: the latest name counts.
            seen->second.name = std::move(thread.name);
            seen->second.latest = thread.switches;
        }
    }
}

std::map<std::string, std::uint64_t> WakeUpSpan::end() {
    look();
    std::map<std::string, std::uint64_t> switches = earlier_;
    for (const auto& [tid, seen] : threads_) switches[seen.name] += seen.latest - seen.atStart;
    return switches;
}

}  // namespace testing
