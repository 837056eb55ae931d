#pragma once

#include <string>

namespace sys {

// The system pasteboard (copy and paste between applications).
class Pasteboard {
public:
    static Pasteboard& general();
    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

    const std::string& string() const { return string_; }
    void setString(std::string text) { string_ = std::move(text); }

    void resetForTesting() { string_.clear(); }

private:
    Pasteboard() = default;
    std::string string_;
};

}  // namespace sys
