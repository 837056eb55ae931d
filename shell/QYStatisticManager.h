#pragma once

#include <string>

#include "platform/foundation/Value.h"

// One event counted twice: a hit on the service's statistics page ("c.html" on the statistics
// host, with the caller's parameters, "tag" = the event id, the public parameters and the
// signature; the reply is not read) and the analytics event of the same id.
class QYStatisticManager {
public:
    static constexpr const char* kStatisticPage = "c.html";

    // Nothing for an empty event id.
    static void requestToSubmitStatisticDataWithPath(const std::string& path,
                                                     const sys::Value& parameter);
};
