#include "platform/foundation/Plist.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/foundation/File.h"

namespace sys {
namespace {

struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, PlistFree>;

// Property-list dates count from 2001-01-01 UTC.
constexpr double kSecondsFrom1970To2001 = 978307200;
// Conversion is recursive: bound the nesting a hostile file may bring.
constexpr int kMaxPlistDepth = 512;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// ---- Value -> property list

Node toNode(const Value& value, int depth, std::string* error);

Node dateNode(Date date, std::string* error) {
    const double since2001 = date.secondsSince1970 - kSecondsFrom1970To2001;
    double whole = std::floor(since2001);
    double micro = std::round((since2001 - whole) * 1e6);
    if (micro >= 1e6) {
        whole += 1;
        micro = 0;
    }
    if (!std::isfinite(since2001) || whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max()) {
        setError(error, "a date outside the property-list range");
        return nullptr;
    }
    return Node(plist_new_date(static_cast<std::int32_t>(whole), static_cast<std::int32_t>(micro)));
}

Node stringNode(const std::string& text, std::string* error) {
    if (text.find('\0') != std::string::npos) {
        setError(error, "a string with a NUL character");
        return nullptr;
    }
    return Node(plist_new_string(text.c_str()));
}

Node arrayNode(const Array& array, int depth, std::string* error) {
    Node node(plist_new_array());
    for (const auto& item : array) {
        Node child = toNode(item, depth + 1, error);
        if (!child) return nullptr;
        plist_array_append_item(node.get(), child.release());
    }
    return node;
}

Node dictionaryNode(const Dictionary& dictionary, int depth, std::string* error) {
    Node node(plist_new_dict());
    for (const auto& [key, item] : dictionary) {
        if (key.find('\0') != std::string::npos) {
            setError(error, "a key with a NUL character");
            return nullptr;
        }
        Node child = toNode(item, depth + 1, error);
        if (!child) return nullptr;
        plist_dict_set_item(node.get(), key.c_str(), child.release());
    }
    return node;
}

Node toNode(const Value& value, int depth, std::string* error) {
    if (depth > kMaxPlistDepth) {
        setError(error, "nested too deeply");
        return nullptr;
    }
    switch (value.type()) {
        case Value::Type::None:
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

// ---- property list -> Value

std::optional<Value> toValue(plist_t node, int depth, std::string* error);

std::optional<Value> arrayValue(plist_t node, int depth, std::string* error) {
    auto array = std::make_shared<Array>();
    const std::uint32_t size = plist_array_get_size(node);
    array->reserve(size);
    for (std::uint32_t i = 0; i < size; ++i) {
        auto item = toValue(plist_array_get_item(node, i), depth + 1, error);
        if (!item) return std::nullopt;
        array->push_back(std::move(*item));
    }
    return Value(std::move(array));
}

std::optional<Value> dictionaryValue(plist_t node, int depth, std::string* error) {
    auto dictionary = std::make_shared<Dictionary>();
    dictionary->reserve(plist_dict_get_size(node));
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    const std::unique_ptr<void, decltype(&std::free)> iterOwner(iter, &std::free);
    while (true) {
        char* rawKey = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &rawKey, &item);
        const std::unique_ptr<char, decltype(&std::free)> key(rawKey, &std::free);
        if (!item) break;
        auto value = toValue(item, depth + 1, error);
        if (!value) return std::nullopt;
        dictionary->append(key ? std::string(key.get()) : std::string(), std::move(*value));
    }
    dictionary->removeDuplicateKeys();
    return Value(std::move(dictionary));
}

std::optional<Value> toValue(plist_t node, int depth, std::string* error) {
    if (!node) {
        setError(error, "an empty node");
        return std::nullopt;
    }
    if (depth > kMaxPlistDepth) {
        setError(error, "nested too deeply");
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT:
        case PLIST_UID: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING:
        case PLIST_KEY: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return Value(text ? std::string(text, length) : std::string());
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
            return Value(bytes ? Data(begin, begin + length) : Data());
        }
        case PLIST_DATE: {
            std::int32_t seconds = 0, micro = 0;
            plist_get_date_val(node, &seconds, &micro);
            return Value(Date{seconds + micro / 1e6 + kSecondsFrom1970To2001});
        }
        case PLIST_ARRAY:
            return arrayValue(node, depth, error);
        case PLIST_DICT:
            return dictionaryValue(node, depth, error);
        case PLIST_NONE:
            break;
    }
    setError(error, "an unknown node type");
    return std::nullopt;
}

}  // namespace

std::optional<Value> Plist::decode(const Data& bytes, std::string* error) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        setError(error, bytes.empty() ? "empty property list" : "property list too large");
        return std::nullopt;
    }
    plist_t raw = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::uint32_t>(bytes.size()), &raw);
    const Node root(raw);
    if (!root) {
        setError(error, "not a property list");
        return std::nullopt;
    }
    return toValue(root.get(), 0, error);
}

std::optional<Value> Plist::read(const std::filesystem::path& path, std::string* error) {
    const auto bytes = readFile(path);
    if (!bytes) {
        setError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    return decode(*bytes, error);
}

std::optional<Data> Plist::encode(const Value& value, Format format, std::string* error) {
    const Node root = toNode(value, 0, error);
    if (!root) return std::nullopt;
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
    const auto bytes = encode(value, format, error);
    if (!bytes) return false;
    if (!writeFileAtomically(path, *bytes, permissions)) {
        setError(error, "cannot write " + path.string());
        return false;
    }
    return true;
}

}  // namespace sys
