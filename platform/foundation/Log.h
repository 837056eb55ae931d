#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// The system log: one line per call, to stderr. Tests capture the lines instead.
class Log {
public:
    static void write(std::string_view line);

    // While a capture lives, lines go to it instead of stderr.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        std::vector<std::string> lines() const;
        bool contains(std::string_view fragment) const;
    };
};

}  // namespace sys
