#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>
#include <optional>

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
    std::lock_guard lock(s.mutex);
    if (s.captured) {
        s.captured->emplace_back(line);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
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
