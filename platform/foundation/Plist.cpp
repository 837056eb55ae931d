/*
 * Converts between Value trees and property-list bytes, and reads and writes them as files.
 * Encoding builds a libplist tree recursively, then serializes it as XML or binary; decoding uses
 * this program's own readers, chosen by the signature at the start of the bytes. A value that
 * cannot be stored fails the whole encoding: a null node travels up through the recursion, and the
 * message set where the problem was found reaches the caller if it passed an error string.
 */
#include "platform/foundation/Plist.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/foundation/BinaryPlistReader.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/XmlPlistReader.h"

namespace sys {
namespace {

// plist_free releases a node with all its children, so one Node owns a whole tree and a conversion
// abandoned halfway frees what it had built.
struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, PlistFree>;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Whole seconds since 2001 and microseconds, as libplist takes a date.
std::optional<std::pair<std::int32_t, std::int32_t>> splitDate(Date date) {
    const double since2001 = date.secondsSince1970 - Plist::kSecondsFrom1970To2001;
    // NaN would slip through the range check below, because every comparison with it is false.
    if (!std::isfinite(since2001)) return std::nullopt;
    // Rounding down keeps the microseconds non-negative before 2001 too: -0.25 becomes -1 second
    // and 750000 microseconds.
    double whole = std::floor(since2001);
    double micro = std::round((since2001 - whole) * 1e6);
    // Rounding can reach a full second: 1.9999999 gives 1 and 1000000, which is carried to 2 and
    // 0. The carry comes before the range check, as it can push the seconds past the limit.
    if (micro >= 1e6) {
        whole += 1;
        micro = 0;
    }
    // Checked while still a double, since converting an out-of-range value to a 32-bit integer is
    // undefined.
    if (whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return std::pair{static_cast<std::int32_t>(whole), static_cast<std::int32_t>(micro)};
}

// ---- Value -> property list

Node toNode(const Value& value, int depth, std::string* error);

Node dateNode(Date date, std::string* error) {
    const auto split = splitDate(date);
    if (!split) {
        setError(error, "a date outside the property-list range");
        return nullptr;
    }
    return Node(plist_new_date(split->first, split->second));
}

Node stringNode(const std::string& text, std::string* error) {
    // The text is passed to libplist as a C string, which would end at the first NUL and lose the
    // rest.
    if (!Plist::isStorableText(text)) {
        setError(error, "a string that is not UTF-8 text without NUL characters");
        return nullptr;
    }
    return Node(plist_new_string(text.c_str()));
}

Node arrayNode(const Array& array, int depth, std::string* error) {
    Node node(plist_new_array());
    for (const auto& item : array) {
        Node child = toNode(item, depth + 1, error);
        if (!child) return nullptr;
        // The array takes ownership of the child here; releasing it keeps the child from being
        // freed twice.
        plist_array_append_item(node.get(), child.release());
    }
    return node;
}

Node dictionaryNode(const Dictionary& dictionary, int depth, std::string* error) {
    Node node(plist_new_dict());
    for (const auto& [key, item] : dictionary) {
        // Keys go over as C strings too, so they follow the same rule as string values.
        if (!Plist::isStorableText(key)) {
            setError(error, "a key that is not UTF-8 text without NUL characters");
            return nullptr;
        }
        Node child = toNode(item, depth + 1, error);
        if (!child) return nullptr;
        plist_dict_set_item(node.get(), key.c_str(), child.release());
    }
    return node;
}

Node toNode(const Value& value, int depth, std::string* error) {
    // The root has depth 0 and each container adds one, so an item at exactly kMaxDepth is still
    // accepted. The limit also bounds the recursion.
    if (depth > Plist::kMaxDepth) {
        setError(error, "nested too deeply");
        return nullptr;
    }
    switch (value.type()) {
        case Value::Type::None:
        // A null anywhere in the tree fails the encoding; the entry is not silently left out.
        case Value::Type::Null:
            setError(error, "null has no property-list form");
            return nullptr;
        case Value::Type::Bool:
            return Node(plist_new_bool(value.asBool() ? 1 : 0));
        // Integers are stored as their 64-bit pattern; the formats keep the sign.
        case Value::Type::Int:
            return Node(plist_new_uint(static_cast<std::uint64_t>(value.asInt())));
        case Value::Type::Double:
            return Node(plist_new_real(value.asDouble()));
        case Value::Type::String:
            return stringNode(value.asString(), error);
        case Value::Type::Data: {
            const Data& bytes = value.asData();
            return Node(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        }
        case Value::Type::Date:
            return dateNode(value.asDate(), error);
        case Value::Type::Array:
            return arrayNode(*value.asArray(), depth, error);
        case Value::Type::Dictionary:
            return dictionaryNode(*value.asDictionary(), depth, error);
    }
    return nullptr;
}

}  // namespace

bool Plist::isStorableText(std::string_view text) {
    return text.find('\0') == std::string_view::npos && Utf8::isValid(text);
}

// Uses the same split as the encoder, so a date accepted here is one that encoding accepts.
bool Plist::isStorableDate(Date date) {
    return splitDate(date).has_value();
}

std::optional<Value> Plist::decode(const Data& bytes, std::string* error) {
    if (bytes.empty()) {
        setError(error, "empty property list");
        return std::nullopt;
    }
    // Anything without the binary signature is taken as XML, so unrecognized bytes are left to the
    // XML reader.
    if (BinaryPlistReader::hasSignature(bytes)) return BinaryPlistReader::read(bytes, error);
    return XmlPlistReader::read(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

std::optional<Value> Plist::read(const std::filesystem::path& path, std::string* error) {
    std::error_code readError;
    const auto bytes = readFile(path, &readError);
    if (!bytes) {
        setError(error, "cannot read " + path.string() + ": " + readError.message());
        return std::nullopt;
    }
    return decode(*bytes, error);
}

std::optional<Data> Plist::encode(const Value& value, Format format, std::string* error) {
    const Node root = toNode(value, 0, error);
    if (!root) return std::nullopt;
    // Stays null when libplist produces no buffer, which is how a failed conversion is noticed
    // below.
    char* out = nullptr;
    std::uint32_t length = 0;
    if (format == Format::Xml) {
        plist_to_xml(root.get(), &out, &length);
    } else {
        plist_to_bin(root.get(), &out, &length);
    }
    if (!out) {
        setError(error, "property-list encoding failed");
        return std::nullopt;
    }
    // Copies the bytes out, because the buffer belongs to libplist and must go back through the
    // free function of its own format.
    Data bytes(reinterpret_cast<const std::uint8_t*>(out),
               reinterpret_cast<const std::uint8_t*>(out) + length);
    if (format == Format::Xml) {
        plist_to_xml_free(out);
    } else {
        plist_to_bin_free(out);
    }
    return bytes;
}

bool Plist::write(const std::filesystem::path& path, const Value& value, Format format,
                  std::string* error) {
    return write(path, value, format, kDefaultFilePermissions, error);
}

bool Plist::write(const std::filesystem::path& path, const Value& value, Format format,
                  std::filesystem::perms permissions, std::string* error) {
    // Encoding finishes before the file is touched, so a value that cannot be stored leaves an
    // existing file as it was.
    const auto bytes = encode(value, format, error);
    if (!bytes) return false;
    std::error_code writeError;
    if (!writeFileAtomically(path, *bytes, permissions, &writeError)) {
        setError(error, "cannot write " + path.string() + ": " + writeError.message());
        return false;
    }
    return true;
}

}  // namespace sys
