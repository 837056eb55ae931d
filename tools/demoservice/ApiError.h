#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace demoservice {

// A refusal a handler throws from anywhere: the request ends with this errCode and errMsg, and
// nothing it changed in the store is kept.
class ApiError : public std::runtime_error {
public:
    ApiError(std::int64_t code, const std::string& message)
        : std::runtime_error(message), code_(code) {}

    std::int64_t code() const { return code_; }

private:
    std::int64_t code_;
};

}  // namespace demoservice
