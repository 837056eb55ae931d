#pragma once

#include <string>

// The two-line counter captions of the homes and profile pages: the count in brackets over its
// title, e.g. "(3)\n购买记录".
class CounterText {
public:
    static std::string make(const std::string& count, const std::string& title) {
        return "(" + count + ")\n" + title;
    }
};
