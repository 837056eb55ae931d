#pragma once

#include <cstddef>
#include <string_view>

namespace demoservice {

// The client asks the image server for a size by appending a suffix to a picture's URL
// ("x.png-w150", "x.png-h300", "x.png-w320h480"); the service draws the same picture for every
// size. The path without a well-formed suffix; any other path as it is. A width or height
// needs 1 to kMaxSizeDigits digits: a longer one is no size, and the path names no picture.
std::string_view withoutSizeSuffix(std::string_view path);

inline constexpr std::size_t kMaxSizeDigits = 5;

}  // namespace demoservice
