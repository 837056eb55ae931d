/*
 * Turns hexadecimal text and colour names into colours, giving an empty result for what it cannot
 * read. Names are put in lower case and looked up in one shared table, which the first lookup
 * fills from the platform colours and the bundled list, whose values go through the same hex
 * reader. A mutex covers filling, lookup and reset. The variants with an alpha call the plain ones
 * and change only a colour that was found.
 */
#include "ui/UIColor_Extends.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "platform/foundation/Plist.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/Image.h"

namespace {

constexpr std::size_t kHexDigits = 6;
constexpr const char* kBlanks = " \t\n\r\f\v";

std::string lowercased(std::string_view text) {
    std::string out(text);
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char may hold for bytes outside ASCII.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Returns a view into the caller's text, valid only as long as that text. For " 12345" the first
// non-blank is at 1 and the last at 5, so 5 - 1 + 1 = 5 characters remain.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Empty input is refused here so that a text of six blanks does not read as 0, which would be
// black. There is no overflow check: the caller passes at most six digits, which fit in 24 bits.
std::optional<unsigned> parseHex(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    unsigned value = 0;
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

// Lower-case names to colours, built once and kept for the process.
class ColorNameTable {
public:
    static ColorNameTable& sharedInstance() {
        static ColorNameTable instance;
        // A second static registers the reset exactly once, however often the table is asked for.
        [[maybe_unused]] static const bool registered =
            (sys::TestReset::add([] { instance.resetForTesting(); }), true);
        return instance;
    }

    // Expects a name already in lower case, as the keys are. The colour is returned by value, so
    // nothing points into the map after the lock is released.
    std::optional<sys::Color> find(const std::string& lowerName) {
        std::lock_guard lock(mutex_);
        if (!built_) build();
        const auto it = colors_.find(lowerName);
        if (it == colors_.end()) return std::nullopt;
        return it->second;
    }

    void resetForTesting() {
        std::lock_guard lock(mutex_);
        colors_.clear();
        built_ = false;
    }

private:
    // Call with mutex_ held; locking it again here would be undefined, as std::mutex is not
    // recursive. Later assignments replace earlier ones, so the list can redefine a platform name
    // such as "_red".
    void build() {
        static constexpr const char* kPlatformNames[] = {
            "black", "darkGray", "lightGray", "white",  "gray",   "red",   "green", "blue",
            "cyan",  "yellow",   "magenta",   "orange", "purple", "brown", "clear"};
        for (const char* name : kPlatformNames) {
            if (auto color = sys::Color::named(name)) colors_["_" + lowercased(name)] = *color;
        }
        addBundledNames();
        // Written after the list so that no entry there can change what "transparent" means.
        colors_["transparent"] = sys::Color::clear();
        built_ = true;
    }

    void addBundledNames() {
        const auto list = sys::Plist::read(sys::bundleResourcesDirectory() / "Utility.bundle" /
                                           "colors-with-names.plist");
        // A missing list is no error: the platform names still work, and the file is not looked
        // for again until a reset.
        if (!list || !list->isDictionary()) return;
        for (const auto& [name, text] : *list->asDictionary()) {
            // A text that is not a colour adds nothing rather than an empty entry.
            if (!text.isString()) continue;
            if (auto color = colorWithHexString(text.asString()))
                colors_[lowercased(name)] = *color;
        }
    }

    std::mutex mutex_;
    bool built_ = false;
    std::map<std::string, sys::Color, std::less<>> colors_;
};

}  // namespace

std::optional<sys::Color> colorWithHexString(std::string_view text) {
    // The order matters: "#0xff6600" loses both prefixes, while "0x#ff6600" keeps its "#" and
    // fails the length test.
    if (text.starts_with('#')) text.remove_prefix(1);
    if (lowercased(text.substr(0, 2)) == "0x") text.remove_prefix(2);
    // Blanks count towards the six because the length is tested before trimming: " 12345" passes
    // and reads as 0x012345, while " ff6600" has seven characters and fails.
    if (text.size() != kHexDigits) return std::nullopt;
    const auto value = parseHex(trimmed(text));
    if (!value) return std::nullopt;
    // For ff6600 the shifts give 255, 102 and 0.
    return sys::Color::rgb255(static_cast<int>((*value >> 16) & 0xFF),
                              static_cast<int>((*value >> 8) & 0xFF),
                              static_cast<int>(*value & 0xFF));
}

std::optional<sys::Color> colorWithHexString(std::string_view text, double alpha) {
    auto color = colorWithHexString(text);
    if (!color) return std::nullopt;
    return color->withAlpha(alpha);
}

std::optional<sys::Color> colorWithName(std::string_view name) {
    return ColorNameTable::sharedInstance().find(lowercased(name));
}

std::optional<sys::Color> colorWithName(std::string_view name, double alpha) {
    auto color = colorWithName(name);
    if (!color) return std::nullopt;
    return color->withAlpha(alpha);
}

sys::Color inverseColor(const sys::Color& color) {
    return {1 - color.red, 1 - color.green, 1 - color.blue, color.alpha};
}
