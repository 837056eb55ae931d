#pragma once

#include <cstddef>
#include <string>

namespace demoservice {

// `bytes` bytes of the system's random source as lower-case hex digits: for passwords, names
// and keys nobody can guess (the same source as the client's unguessable ids).
std::string randomHex(std::size_t bytes = 16);

}  // namespace demoservice
