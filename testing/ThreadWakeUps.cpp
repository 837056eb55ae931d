#include "testing/ThreadWakeUps.h"

#include <unistd.h>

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
        }
        // A thread that ended while it was read is left out.
        if (status.eof()) threads.push_back(std::move(thread));
    }
    return threads;
}

std::uint64_t switchesOf(std::string_view threadName) {
    std::uint64_t sum = 0;
    for (const ThreadSwitches& thread : threadSwitches()) {
        if (thread.name == threadName) sum += thread.switches;
    }
    return sum;
}

}  // namespace testing
