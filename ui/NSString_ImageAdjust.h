#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The image server's size suffix of `type` appended to the very end of the URL:
// 0 "-h300", 1 "-h450", 2 "-w150", 3 "-w190", 4 "-w290", 5 "-w320h480", 6 "-w640".
// An empty URL or another type gives the URL unchanged.
std::string imageUrlAdjustWithType(std::string_view url, std::int64_t type);
