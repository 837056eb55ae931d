#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"

// One pending location request: who asked (held weakly) and what to call with the latitude,
// the longitude and, on failure, the error.
struct LocationUpdateBlock {
    using Block =
        std::function<void(double lat, double lng, const std::optional<sys::Error>& error)>;

    std::weak_ptr<const void> observer;
    Block block;
};
