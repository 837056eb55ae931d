#pragma once

#include <cstdint>
#include <string>

// The trade parameters handed to the mall's trade kit.
struct ALBBTradeModel {
    std::string openItemId;
    std::int64_t itemType = 0;
};
