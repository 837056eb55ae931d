#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "shell/HttpRequestEngine.h"

namespace testing {

// The reply of a request to the service through the app's own engine (its public parameters and
// signature), waited for on the main run loop; none when it failed or took over 30 s. For the
// helper programs that stand in for a second phone or set up a signed-in sandbox.
inline std::optional<sys::Value> answered(const std::string& path, sys::Value params,
                                          std::int64_t method = HttpRequestEngine::kPost) {
    std::optional<sys::Value> reply;
    bool done = false;
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        path, method, 0, std::move(params), nullptr,
        [&](const std::shared_ptr<RequestOperation>&, const sys::Value& body) {
            reply = body;
            done = true;
        },
        [&](const std::shared_ptr<RequestOperation>&, const sys::Error&) { done = true; });
    sys::RunLoop::main().runUntil([&] { return done; }, 30);
    return reply;
}

}  // namespace testing
