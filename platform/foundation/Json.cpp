/*
 * Turns JSON text into a Value tree and back. Decoding feeds the parser's events to a builder that
 * hangs each new value in the container on top of its stack; a value that arrives while the stack
 * is empty becomes the root. An event handler that returns false stops the parse, and its message
 * reaches the caller through decode. Encoding walks the tree recursively and appends to one
 * string, writing null for what JSON cannot express.
 */
#include "platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <exception>
#include <limits>

#include "platform/foundation/Utf8.h"

namespace sys {
namespace {

// Decoded values are destroyed, compared and encoded recursively: bound the nesting so that
// hostile input cannot exhaust the stack.
constexpr std::size_t kMaxDepth = 512;

// Builds Values straight from the parser's events, without an intermediate document.
class ValueBuilder {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    bool null() { return add(Value::null()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(number_integer_t i) { return add(Value(static_cast<std::int64_t>(i))); }
    // The parser reports integers without a minus sign here, up to 18446744073709551615. Those
    // above INT64_MAX do not fit an Int: 9223372036854775808 comes out as a Double.
    bool number_unsigned(number_unsigned_t u) {
        return add(Value(static_cast<unsigned long long>(u)));
    }
    bool number_float(number_float_t d, const string_t&) { return add(Value(d)); }
    // The parser clears its token buffer before each token, so taking it is safe.
    bool string(string_t& s) { return add(Value(std::move(s))); }
    bool binary(binary_t&) { return fail("binary values are not JSON"); }

    // The raw pointer is taken before the shared pointer moves into the tree, which owns the
    // dictionary from then on. The value is added before its container is opened because add looks
    // at the top of the stack, which must still be the parent.
    bool start_object(std::size_t) {
        auto dictionary = std::make_shared<Dictionary>();
        Dictionary* raw = dictionary.get();
        if (!add(Value(std::move(dictionary)))) return false;
        return open({nullptr, raw});
    }
    // Kept until the value's event arrives. A nested object uses up its own key in start_object,
    // before its inner keys overwrite this one.
    bool key(string_t& k) {
        pendingKey_ = std::move(k);
        return true;
    }
    bool end_object() {
        // Repeated keys are dropped once the object is complete: {"a":1,"b":2,"a":3} leaves two
        // keys, with a at 3.
        stack_.back().dictionary->removeDuplicateKeys();
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        auto array = std::make_shared<Array>();
        Array* raw = array.get();
        if (!add(Value(std::move(array)))) return false;
        return open({raw, nullptr});
    }
    bool end_array() {
        stack_.pop_back();
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) {
        return fail(e.what());
    }

    Value takeResult() { return std::move(root_); }
    const std::string& error() const { return error_; }

private:
    // Exactly one pointer is set, and it tells add which kind is open. Both are borrowed: the tree
    // under root_ keeps the containers alive.
    struct Container {
        Array* array;
        Dictionary* dictionary;
    };

    bool add(Value value) {
        if (stack_.empty()) {
            root_ = std::move(value);
        } else if (Array* array = stack_.back().array) {
            array->items().push_back(std::move(value));
        } else {
            stack_.back().dictionary->append(std::move(pendingKey_), std::move(value));
        }
        return true;
    }

    bool open(Container container) {
        // The 512th nested container still opens, with 511 on the stack; the 513th finds 512 there
        // and is refused, which ends the parse.
        if (stack_.size() >= kMaxDepth) return fail("nested too deeply");
        stack_.push_back(container);
        return true;
    }

    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    Value root_;
    std::vector<Container> stack_;
    std::string pendingKey_;
    std::string error_;
};

// ---- encoding

void appendHex4(std::string& out, unsigned value) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
}

void appendString(std::string& out, std::string_view s) {
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            // A length of zero marks a byte that starts no valid sequence. Only that byte is
            // replaced and the scan resumes at the next, so the text after it survives.
            if (const std::size_t length = Utf8::sequenceLength(s, i)) {
                out.append(s.substr(i, length));
                i += length;
            } else {
                out += "\xEF\xBF\xBD";  // U+FFFD for bytes that are not UTF-8
                ++i;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    appendHex4(out, c);
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

void appendNumber(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";  // JSON has no spelling for NaN or infinity
        return;
    }
    // A whole double keeps its fraction, as in 3.0, so that it decodes as a Double again and not
    // as an Int.
    out += shortestDoubleText(d);
}

void appendValue(std::string& out, const Value& value) {
    switch (value.type()) {
        case Value::Type::None:
        case Value::Type::Null:
        case Value::Type::Data:
            out += "null";
            break;
        case Value::Type::Bool:
            out += value.asBool() ? "true" : "false";
            break;
        case Value::Type::Int:
            out += std::to_string(value.asInt());
            break;
        case Value::Type::Double:
            appendNumber(out, value.asDouble());
            break;
        case Value::Type::Date:
            appendNumber(out, value.asDate().secondsSince1970);
            break;
        case Value::Type::String:
            appendString(out, value.asString());
            break;
        case Value::Type::Array: {
            out += '[';
            bool first = true;
            for (const auto& item : *value.asArray()) {
                if (!first) out += ',';
                appendValue(out, item);
                first = false;
            }
            out += ']';
            break;
        }
        case Value::Type::Dictionary: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : *value.asDictionary()) {
                if (!first) out += ',';
                appendString(out, key);
                out += ':';
                appendValue(out, item);
                first = false;
            }
            out += '}';
            break;
        }
    }
}

}  // namespace

std::optional<Value> Json::decode(std::string_view text, std::string* error) {
    ValueBuilder builder;
    bool ok = false;
    try {
        // Text after the first complete value also fails, as in "{} extra". Syntax errors come
        // back through parse_error as false; the handlers below catch what is thrown besides, such
        // as a failed allocation.
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    } catch (...) {
        if (error) *error = "JSON decoding failed";
        return std::nullopt;
    }
    if (!ok) {
        if (error) *error = builder.error().empty() ? "malformed JSON" : builder.error();
        return std::nullopt;
    }
    return builder.takeResult();
}

std::optional<Value> Json::decode(const Data& bytes, std::string* error) {
    return decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                  error);
}

std::string Json::encode(const Value& value) {
    std::string out;
    appendValue(out, value);
    return out;
}

}  // namespace sys
