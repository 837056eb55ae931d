#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpOperation.h"

// One request sent through the request engine: the HTTP client's operation, which carries the
// decoded reply (responseObject()) and the engine's tags (observer, category, requestMethod,
// requestType).
using RequestOperation = sys::HttpOperation;

// Called only for a reply whose errCode is 200, with the whole envelope as decoded.
using RequestSuccessBlock = std::function<void(const std::shared_ptr<RequestOperation>& operation,
                                               const sys::Value& reply)>;
// The error's domain is the text to show, its code the service's errCode (1001: transport).
using RequestFailBlock = std::function<void(const std::shared_ptr<RequestOperation>& operation,
                                            const sys::Error& error)>;
