#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

// What a list screen asks for one page; the screen hands the fields to the request engine.
struct HttpRequestTask {
    std::string requestUrl;              // API path relative to the API host
    sys::DictionaryPtr params;           // without the public parameters and the signature
    std::weak_ptr<const void> observer;  // the owner, used to cancel the request
    std::int64_t requestType = 0;        // 0 refresh, 1 next page
    std::int64_t requestMethod = 0;      // 0 GET, 1 POST
};
