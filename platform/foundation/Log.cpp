#include "platform/foundation/Log.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>

namespace sys {
namespace {

struct LogState {
    std::mutex mutex;
    std::optional<std::vector<std::string>> captured;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void Log::write(std::string_view line) {
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.captured) {
            s.captured->emplace_back(line);
            return;
        }
    }
    // One write a line, outside the lock: a thread preempted or waiting for the disk in the call
    // holds no other thread's line back, and one call keeps the line whole beside the others.
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line);
    whole += '\n';
    std::string_view left = whole;
    while (!left.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, left.data(), left.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        left.remove_prefix(static_cast<std::size_t>(written));
    }
}

Log::Capture::Capture() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.captured.emplace();
}

Log::Capture::~Capture() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.captured.reset();
}

std::vector<std::string> Log::Capture::lines() const {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.captured ? *s.captured : std::vector<std::string>{};
}

bool Log::Capture::contains(std::string_view fragment) const {
    for (const auto& line : lines()) {
        if (line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace sys
