#pragma once

#include <string_view>

namespace demoservice {

// Writes one line to the service's log with control characters shown as "\xNN", so text from
// outside (paths, parameters) can never start a line of its own: a person reads sign-in codes
// from this log.
void writeLog(std::string_view line);

}  // namespace demoservice
