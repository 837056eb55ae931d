#include "tools/demoservice/PictureSizeSuffix.h"

namespace demoservice {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Takes "<letter><digits>" from the front of `rest` when it is there; false when the letter is
// there without a well-formed number.
bool takeDimension(std::string_view& rest, char letter) {
    if (rest.empty() || rest.front() != letter) return true;
    std::size_t digits = 1;
    while (digits < rest.size() && isDigit(rest[digits])) ++digits;
    --digits;
    if (digits == 0 || digits > kMaxSizeDigits) return false;
    rest.remove_prefix(1 + digits);
    return true;
}

}  // namespace

std::string_view withoutSizeSuffix(std::string_view path) {
    constexpr std::string_view kMark = ".png-";
    const std::size_t mark = path.rfind(kMark);
    if (mark == std::string_view::npos) return path;
    std::string_view rest = path.substr(mark + kMark.size());
    if (rest.empty() || !takeDimension(rest, 'w') || !takeDimension(rest, 'h') || !rest.empty()) {
        return path;
    }
    return path.substr(0, mark + 4);  // keeps ".png"
}

}  // namespace demoservice
