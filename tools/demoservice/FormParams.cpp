/*
 * Splits URL-encoded text into decoded pairs and sorts them by key: one holding a '[' goes to an
 * ordered list that keeps repeats, any other to a map where a repeat throws. Arrays and
 * dictionaries are picked out of that list by key text at each lookup.
 */
#include "tools/demoservice/FormParams.h"

#include "platform/foundation/PercentEscape.h"
#include "tools/demoservice/ApiError.h"
#include "tools/demoservice/ErrorCodes.h"

namespace demoservice {

void FormParams::addUrlEncoded(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('&');
        const std::string_view pair = text.substr(0, end);
        // Without the check, npos + 1 would wrap to 0 and give the whole text back, and the loop
        // would never end.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        // Decoded only after the split, so an escaped %26 or %3D stays part of its key or value.
        add(sys::percentDecode(pair.substr(0, eq), '+'),
            eq == std::string_view::npos ? std::string()
                                         : sys::percentDecode(pair.substr(eq + 1), '+'));
    }
}

void FormParams::add(std::string key, std::string value) {
    if (key.find('[') != std::string::npos) {
        bracketed_.emplace_back(std::move(key), std::move(value));
        return;
    }
    if (plain_.contains(key)) {
        throw ApiError(kBadRequest, "参数重复: " + key);
    }
    plain_.emplace(std::move(key), std::move(value));
}

std::optional<std::string> FormParams::find(std::string_view key) const {
    if (const auto it = plain_.find(std::string(key)); it != plain_.end()) return it->second;
    return std::nullopt;
}

std::vector<std::string> FormParams::list(std::string_view key) const {
    const std::string name = std::string(key) + "[]";
    std::vector<std::string> items;
    for (const auto& [k, v] : bracketed_) {
        if (k == name) items.push_back(v);
    }
    return items;
}

std::map<std::string, std::string> FormParams::dictionary(std::string_view key) const {
    const std::string prefix = std::string(key) + "[";
    std::map<std::string, std::string> entries;
    for (const auto& [k, v] : bracketed_) {
        // Something must stand between the brackets: for "size" the prefix has 5 characters, so
        // "size[]" with 6 is skipped as an array item, while "size[top]" with 9 gives the 3
        // characters "top".
        if (!k.starts_with(prefix) || k.back() != ']' || k.size() <= prefix.size() + 1) continue;
        entries.insert_or_assign(k.substr(prefix.size(), k.size() - prefix.size() - 1), v);
    }
    return entries;
}

}  // namespace demoservice
