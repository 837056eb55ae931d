#pragma once

// Test support of the account files: contents that do not read as a stored dictionary, and the
// copies a store keeps aside when it finds one.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/File.h"
#include "platform/foundation/Plist.h"

namespace accounttest {

struct DamagedContent {
    const char* what;
    sys::Data bytes;
};

inline std::vector<DamagedContent> damagedContents() {
    // A binary list whose only key is the UTF-16 text "a\0" (55 bytes).
    const std::string keyWithNul(
        "bplist00\xD1\x01\x02\x62\x00\x61\x00\x00\x53xyz"
        "\x08\x0B\x10"
        "\0\0\0\0\0\0\x01\x01\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x14",
        55);
    return {
        {"garbage bytes", {0xff, 0x00, 0x13, 0x37}},
        {"a list that is not a dictionary",
         *sys::Plist::encode(sys::Value::array({"42"}), sys::Plist::Format::Xml)},
        {"a binary list with a NUL in its key", sys::Data(keyWithNul.begin(), keyWithNul.end())},
    };
}

// The copies of `path` kept aside as damaged.
inline std::vector<std::filesystem::path> keptAside(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> kept;
    const std::string prefix = path.filename().string() + ".damaged-";
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        if (entry.path().filename().string().starts_with(prefix)) kept.push_back(entry.path());
    }
    return kept;
}

}  // namespace accounttest
