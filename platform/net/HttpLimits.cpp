/*
 * Each factory pairs a kind's prefix with its built-in defaults, and configuredLimits lets the two
 * settings of that kind replace them one by one, reading the configuration afresh at each call.
 */
#include "platform/net/HttpLimits.h"

#include <cmath>
#include <string>
#include <string_view>

#include "platform/foundation/Config.h"
#include "platform/foundation/TextNumbers.h"

namespace sys {
namespace {

HttpLimits configuredLimits(std::string_view kind, HttpLimits defaults) {
    const Config& config = Config::shared();
    const std::string prefix(kind);
    if (const auto text = config.find(prefix + "_reply_limit_bytes")) {
        const std::int64_t bytes = TextNumbers::integerValue(*text);
        if (bytes > 0) defaults.maxReplyBytes = static_cast<std::size_t>(bytes);
    }
    if (const auto text = config.find(prefix + "_deadline_seconds")) {
        const double seconds = TextNumbers::doubleValue(*text);
        // Infinity would pass the comparison with zero, so it needs the second test; NaN already
        // fails the first.
        if (seconds > 0 && std::isfinite(seconds)) defaults.deadlineSeconds = seconds;
    }
    return defaults;
}

}  // namespace

HttpLimits HttpLimits::api() {
    return configuredLimits("api", HttpLimits{});
}

HttpLimits HttpLimits::images() {
    // 16 << 20 is 16 * 1,048,576 = 16,777,216 bytes.
    return configuredLimits("image", {std::size_t{16} << 20, 60});
}

HttpLimits HttpLimits::clips() {
    return configuredLimits("clip", {std::size_t{16} << 20, 120});
}

}  // namespace sys
