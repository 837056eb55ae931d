#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace sys {

// Reads the XML property-list format: an optional <plist> wrapper around one value of <dict>
// (alternating <key> and value), <array>, <string>, <integer> (decimal or 0x hex), <real>,
// <true/>, <false/>, <date> (ISO 8601 in UTC) and <data> (Base64). Comments, processing
// instructions, a document type, CDATA sections and the XML entities (named and numeric) are
// understood; nothing is fetched or expanded beyond that.
//
// The tree is built without recursion and at most Plist::kMaxDepth deep; a value is accepted
// only when Plist could write it back (text without NUL characters, dates in range).
class XmlPlistReader {
public:
    XmlPlistReader() = delete;

    static std::optional<Value> read(std::string_view text, std::string* error);
};

}  // namespace sys
