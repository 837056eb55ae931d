/*
 * Looks the size suffix up in a table indexed by the type, so the order of the entries is part of
 * the contract.
 */
#include "ui/NSString_ImageAdjust.h"

#include <array>

std::string imageUrlAdjustWithType(std::string_view url, std::int64_t type) {
    static constexpr std::array<std::string_view, 7> kSuffixes = {
        "-h300", "-h450", "-w150", "-w190", "-w290", "-w320h480", "-w640"};
    std::string adjusted(url);
    // The range is checked while the type is still signed; a negative one cast to size_t would
    // become a huge index.
    if (url.empty() || type < 0 || type >= static_cast<std::int64_t>(kSuffixes.size())) {
        return adjusted;
    }
    adjusted += kSuffixes[static_cast<std::size_t>(type)];
    return adjusted;
}
