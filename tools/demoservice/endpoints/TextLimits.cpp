/*
 * Measures UTF-8 text in UTF-16 units and refuses what exceeds a limit.
 */
#include "tools/demoservice/endpoints/TextLimits.h"

#include "platform/foundation/Utf8.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"

namespace demoservice {

std::size_t utf16Units(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sys::Utf8::sequenceLength(text, i);
        units += length == 4 ? 2 : 1;
        // A length of 0 marks an invalid byte: stepping over it keeps the loop from standing
        // still.
        i += length == 0 ? 1 : length;
    }
    return units;
}

// With maxUnits 40, 161 bytes are refused uncounted. The result refers to the argument itself, so
// a caller passing a temporary must copy it within the same statement.
const std::string& checkedLength(const std::string& text, std::size_t maxUnits,
                                 std::string_view message) {
    // Four bytes at most per unit: the byte count decides long texts without a walk.
    if (text.size() > 4 * maxUnits || utf16Units(text) > maxUnits) {
        throw ApiError(kBadRequest, std::string(message));
    }
    return text;
}

std::string limitedText(const ApiRequest& request, std::string_view key, std::size_t maxUnits,
                        std::string_view message) {
    std::string text = request.text(key);
    checkedLength(text, maxUnits, message);
    return text;
}

}  // namespace demoservice
