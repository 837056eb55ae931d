#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace demoservice {

// Writes one line to the service's log with control characters shown as "\xNN", so text from
// outside (paths, parameters) can never start a line of its own: a person reads sign-in codes
// from this log. A line past kMaxLogLineBytes is cut, so no request can fill the log.
inline constexpr std::size_t kMaxLogLineBytes = 2000;
void writeLog(std::string_view line);

// An outside value for a log line: cut after `maxBytes` (at a character's start), with the
// length it had.
std::string loggedValue(std::string_view value, std::size_t maxBytes = 200);

}  // namespace demoservice
