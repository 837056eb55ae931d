#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/demoservice/ApiRequest.h"

namespace demoservice {

// What a stored text may hold, in the characters the client counts (UTF-16 units): room for
// what its screen lets a person type, and no more.
namespace TextLimits {
inline constexpr std::size_t kName = 40;           // nicknames, room and group titles
inline constexpr std::size_t kShortText = 200;     // signatures, hobbies, places, reports, posts
inline constexpr std::size_t kComment = 300;       // a scene's comment
inline constexpr std::size_t kRedPacketNote = 30;  // a red packet's message
inline constexpr std::size_t kTag = 20;            // a tag word
inline constexpr std::size_t kToken = 128;         // device and push identifiers, order ids
inline constexpr std::size_t kDevice = 200;        // a device's model and system text
// The orders of one trade as a purchase report joins them ("tb_oid", "error_oid"): 100 ids of
// up to 20 digits and the commas between them.
inline constexpr std::size_t kOrderIds = 100 * 21;
}  // namespace TextLimits

// The length of the text as the client counts it: UTF-16 units (characters past U+FFFF count
// two); invalid bytes count one each.
std::size_t utf16Units(std::string_view text);

// The plain parameter ("" when missing), refused (ApiError 400 `message`) when it is longer
// than `maxUnits`.
std::string limitedText(const ApiRequest& request, std::string_view key, std::size_t maxUnits,
                        std::string_view message = "内容过长");
// The same for a text at hand.
const std::string& checkedLength(const std::string& text, std::size_t maxUnits,
                                 std::string_view message = "内容过长");

}  // namespace demoservice
