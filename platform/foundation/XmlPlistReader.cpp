/*
 * Turns the text of an XML property list into a Value tree in one forward pass. XmlReader keeps a
 * cursor into the caller's text: nextTag() skips what may stand between elements and yields one
 * tag, content() gathers an element's text through its closing tag, and scalar() hands that text
 * to the parse helpers. read() drives them with its own stack of open containers, so nested input
 * does not deepen the call stack. The first failure ends the read with a stored message, if the
 * caller gave a place for one, and no partial tree is returned.
 */
#include "platform/foundation/XmlPlistReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/foundation/Plist.h"
#include "platform/foundation/Utf8.h"

namespace sys {
namespace {

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isXmlNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isXmlNameChar(char c) {
    return isXmlNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

std::string_view trimmedXml(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Folds only a, so b must already be lowercase: "INF" against "inf" matches, the reverse does not.
bool equalsLowercase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

// Decimal or 0x hexadecimal with an optional sign. Values past INT64_MAX keep their 64-bit
// pattern: that is how writers store unsigned numbers.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    text = trimmedXml(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    const auto [end, status] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // from_chars stops at the first character it cannot use, so the number counts only if the
    // whole text was consumed: "12a" is refused. For an unsigned type it takes no minus sign
    // either, which refuses "--5".
    if (text.empty() || status != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if (negative) {
        // A negative may reach 2^63, the magnitude of INT64_MIN. Subtracting from zero in unsigned
        // arithmetic wraps without signed overflow: 5 becomes 2^64 - 5, which the cast reads as
        // -5.
        if (magnitude > std::uint64_t{1} << 63) return std::nullopt;
        magnitude = 0 - magnitude;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> parseReal(std::string_view text) {
    text = trimmedXml(text);
    for (const char* name : {"nan", "+nan", "-nan"}) {
        if (equalsLowercase(text, name)) return std::numeric_limits<double>::quiet_NaN();
    }
    for (const char* name : {"inf", "+inf", "infinity", "+infinity"}) {
        if (equalsLowercase(text, name)) return std::numeric_limits<double>::infinity();
    }
    for (const char* name : {"-inf", "-infinity"}) {
        if (equalsLowercase(text, name)) return -std::numeric_limits<double>::infinity();
    }
    // from_chars accepts a leading minus but not a plus, so "+1.5" would fail without this.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || status != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, which puts the leap day at the very end; January and February
    // belong to the year before.
    year -= month <= 2;
    // An era is 400 years, or 146097 days. Taking off 399 makes the division round down for
    // negative years, which keeps yearOfEra within 0 to 399: year -1 gives era -1 and yearOfEra
    // 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // With m as months since March, (153 * m + 2) / 5 is the number of days before that month:
    // April has m = 1 and gives 31, May has m = 2 and gives 61.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01 era is 4 and dayOfEra
    // is 135080, so 4 * 146097 + 135080 - 719468 gives 0.
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// "2001-01-01T00:00:00Z", optionally with a fraction of a second before the "Z".
std::optional<Date> parseDate(std::string_view text) {
    text = trimmedXml(text);
    const auto digits = [&](std::size_t at, std::size_t count) -> std::optional<unsigned> {
        if (at + count > text.size()) return std::nullopt;
        unsigned value = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
        }
        return value;
    };
    const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2), hour = digits(11, 2),
               minute = digits(14, 2), second = digits(17, 2);
    // The fields are tested first because a readable second proves the text has at least 19
    // characters; only then are the separator indexes and the substr(19) below sure to be in
    // range.
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-' ||
        text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    static constexpr unsigned kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    // The table gives February 29 days, so the 29th needs its own leap test: 2000 passes, 1900
    // fails. The month is checked before it serves as an index. A leap second written as 60 is
    // refused.
    if (*month < 1 || *month > 12 || *day < 1 || *day > kDaysInMonth[*month - 1] ||
        (*month == 2 && *day == 29 && !leap) || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    double fraction = 0;
    std::string_view rest = text.substr(19);
    if (rest.starts_with('.')) {
        std::size_t end = 1;
        while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
        if (end == 1) return std::nullopt;
        std::string fractionText = "0" + std::string(rest.substr(0, end));
        std::from_chars(fractionText.data(), fractionText.data() + fractionText.size(), fraction);
        rest.remove_prefix(end);
    }
    if (rest != "Z") return std::nullopt;
    const std::int64_t days = daysFromCivil(*year, *month, *day);
    // For 2001-01-01T00:00:00Z days is 11323, which gives 978307200 seconds.
    const double seconds =
        static_cast<double>(days * 86400 + *hour * 3600 + *minute * 60 + *second) + fraction;
    return Date{seconds};
}

// Packs four 6-bit characters into 24 bits and writes them as three bytes. Blanks are skipped
// wherever they stand, so wrapped and indented data decodes the same. "TWFu" gives the bytes 4D 61
// 6E, and "TQ==" the single byte 4D.
std::optional<Data> parseBase64(std::string_view text) {
    Data out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int count = 0;
    bool padded = false;
    for (const char c : text) {
        if (isXmlSpace(c)) continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        int value;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '+') {
            value = 62;
        } else if (c == '/') {
            value = 63;
        } else {
            return std::nullopt;
        }
        if (padded) return std::nullopt;  // nothing but padding after padding
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    // The leftover characters decide the last bytes: one holds 6 bits and cannot fill a byte, two
    // hold 12 and give one byte after dropping 4 bits, three hold 18 and give two bytes after
    // dropping 2.
    if (count == 1) return std::nullopt;
    if (count == 2) out.push_back(static_cast<std::uint8_t>(group >> 4));
    if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return out;
}

// Tag names and the text itself are views into the caller's buffer, which must outlive the reader.
// An instance serves one read, since pos_ only moves forward and is not reset.
class XmlReader {
public:
    XmlReader(std::string_view text, std::string* error) : text_(text), error_(error) {}

    std::optional<Value> read();

private:
    struct Tag {
        std::string_view name;
        bool closing = false;
        bool empty = false;  // <name/>
    };
    // One open container. In a dictionary frame the key stays set while a nested container is
    // being read, since that value arrives only when the container closes.
    struct Frame {
        // Exactly one of the two pointers is set.
        DictionaryPtr dictionary;
        ArrayPtr array;
        std::optional<std::string> key;  // read, waiting for its value
    };

    // Returning nullopt_t lets one statement record the reason and leave a method with any kind of
    // optional; refuse() does the same for bool. Callers of a method that failed return without a
    // new message, which keeps the first one.
    std::nullopt_t fail(std::string why) {
        if (error_) *error_ = std::move(why);
        return std::nullopt;
    }
    bool refuse(std::string why) {
        fail(std::move(why));
        return false;
    }
    bool startsWith(std::string_view prefix) const {
        return text_.substr(pos_).starts_with(prefix);
    }
    // Moves past the next `end`; false when the text ends first.
    bool skipPast(std::string_view end);
    bool skipDocumentType();
    // Blanks, comments, processing instructions and a document type between elements.
    bool skipMisc();
    std::optional<Tag> nextTag();
    // The character data of an element up to its closing tag.
    std::optional<std::string> content(std::string_view element);
    bool appendEntity(std::string& out);
    std::optional<std::string> storableText(const Tag& tag);
    std::optional<Value> scalar(const Tag& tag);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string* error_;
};

bool XmlReader::skipPast(std::string_view end) {
    const std::size_t found = text_.find(end, pos_);
    if (found == std::string_view::npos) return false;
    pos_ = found + end.size();
    return true;
}

// Starts after the DOCTYPE keyword and ends after the closing angle bracket. One inside quotes or
// the square-bracketed subset does not count, so declarations there are stepped over without being
// interpreted, and entities they define stay unknown.
bool XmlReader::skipDocumentType() {
    char quote = 0;
    int brackets = 0;
    while (pos_ < text_.size()) {
        const char c = text_[pos_++];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']' && brackets > 0) {
            --brackets;
        } else if (c == '>' && brackets == 0) {
            return true;
        }
    }
    return false;
}

bool XmlReader::skipMisc() {
    while (true) {
        while (pos_ < text_.size() && isXmlSpace(text_[pos_])) ++pos_;
        if (startsWith("<!--")) {
            pos_ += 4;
            if (!skipPast("-->")) return refuse("an unterminated comment");
        } else if (startsWith("<?")) {
            pos_ += 2;
            if (!skipPast("?>")) return refuse("an unterminated processing instruction");
        } else if (startsWith("<!DOCTYPE")) {
            pos_ += 9;
            if (!skipDocumentType()) return refuse("an unterminated document type");
        } else {
            return true;
        }
    }
}

// Leaves pos_ just after the tag, which is where content() has to start. Text other than blanks in
// front of the tag is a failure.
std::optional<XmlReader::Tag> XmlReader::nextTag() {
    if (!skipMisc()) return std::nullopt;
    if (pos_ >= text_.size()) return fail("the document ends early");
    if (text_[pos_] != '<') return fail("text outside an element");
    ++pos_;
    Tag tag;
    if (pos_ < text_.size() && text_[pos_] == '/') {
        tag.closing = true;
        ++pos_;
    }
    const std::size_t start = pos_;
    if (pos_ >= text_.size() || !isXmlNameStart(text_[pos_])) return fail("a malformed tag");
    while (pos_ < text_.size() && isXmlNameChar(text_[pos_])) ++pos_;
    tag.name = text_.substr(start, pos_ - start);
    // Attributes (the plist version) are skipped.
    char quote = 0;
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            ++pos_;
            return tag;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
            if (tag.closing) return fail("a malformed closing tag");
            tag.empty = true;
            pos_ += 2;
            return tag;
        } else if (c == '<') {
            return fail("a malformed tag");
        }
        ++pos_;
    }
    return fail("the document ends inside a tag");
}

bool XmlReader::appendEntity(std::string& out) {
    const std::size_t end = text_.find(';', pos_);
    // pos_ is on the ampersand. The limit keeps a stray ampersand from pairing with a semicolon
    // far off in the text, and leaves room for 11 characters between the two; #x10FFFF, the
    // highest code point, needs 8.
    if (end == std::string_view::npos || end - pos_ > 12) return refuse("a malformed entity");
    const std::string_view name = text_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, c] : kNamed) {
        if (name == entity) {
            out += c;
            return true;
        }
    }
    if (name.size() < 2 || name[0] != '#') return refuse("an unknown entity");
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t code = 0;
    const auto [stop, status] =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (digits.empty() || status != std::errc() || stop != digits.data() + digits.size()) {
        return refuse("a malformed character reference");
    }
    if (code == 0) return refuse("a NUL character");
    if (!Utf8::append(out, code)) return refuse("a character reference that is no character");
    return true;
}

// Expects pos_ just after the opening tag and, on success, leaves it just after the matching
// closing tag. Text, entities and CDATA sections are joined in order, while comments and
// processing instructions drop out, so a comment between a and b yields "ab". Blanks are kept; the
// parse helpers deal with them.
std::optional<std::string> XmlReader::content(std::string_view element) {
    std::string out;
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == '&') {
            if (!appendEntity(out)) return std::nullopt;
            continue;
        }
        if (c != '<') {
            const std::size_t next = text_.find_first_of("<&", pos_);
            const std::size_t stop = next == std::string_view::npos ? text_.size() : next;
            out.append(text_.substr(pos_, stop - pos_));
            pos_ = stop;
            continue;
        }
        if (startsWith("<![CDATA[")) {
            pos_ += 9;
            const std::size_t end = text_.find("]]>", pos_);
            if (end == std::string_view::npos) return fail("an unterminated CDATA section");
            out.append(text_.substr(pos_, end - pos_));
            pos_ = end + 3;
        } else if (startsWith("<!--")) {
            pos_ += 4;
            if (!skipPast("-->")) return fail("an unterminated comment");
        } else if (startsWith("<?")) {
            pos_ += 2;
            if (!skipPast("?>")) return fail("an unterminated processing instruction");
        } else {
            const auto tag = nextTag();
            if (!tag) return std::nullopt;
            if (!tag->closing || tag->name != element) {
                return fail("an element inside <" + std::string(element) + ">");
            }
            return out;
        }
    }
    return fail("an unterminated <" + std::string(element) + ">");
}

// Serves strings and dictionary keys, so both obey the same text rule. A self-closed tag counts as
// empty text and must not go to content(), which would run on into the elements that follow.
std::optional<std::string> XmlReader::storableText(const Tag& tag) {
    std::optional<std::string> text = tag.empty ? std::string() : content(tag.name);
    if (text && !Plist::isStorableText(*text)) return fail("text that is not UTF-8 or holds NUL");
    return text;
}

std::optional<Value> XmlReader::scalar(const Tag& tag) {
    const std::string_view name = tag.name;
    if (name == "string") {
        auto text = storableText(tag);
        if (!text) return std::nullopt;
        return Value(std::move(*text));
    }
    // The name is checked before content() runs, so an unknown element is reported by name and not
    // by whatever its content breaks. A second key where a value belongs is refused here too,
    // since read() takes a key only when none is waiting.
    if (name != "integer" && name != "real" && name != "true" && name != "false" &&
        name != "date" && name != "data") {
        return fail("an unknown element <" + std::string(name) + ">");
    }
    const auto text = tag.empty ? std::string() : content(name);
    if (!text) return std::nullopt;
    if (name == "true" || name == "false") {
        if (!trimmedXml(*text).empty()) return fail("a boolean with content");
        return Value(name == "true");
    }
    if (name == "integer") {
        if (const auto value = parseInteger(*text)) return Value(*value);
        return fail("a malformed integer");
    }
    if (name == "real") {
        if (const auto value = parseReal(*text)) return Value(*value);
        return fail("a malformed real");
    }
    if (name == "date") {
        const auto date = parseDate(*text);
        if (!date) return fail("a malformed date");
        if (!Plist::isStorableDate(*date)) return fail("a date outside the property-list range");
        return Value(*date);
    }
    // Only data is left at this point. An empty element gives zero bytes, whereas an empty
    // integer, real or date is malformed.
    auto data = parseBase64(*text);
    if (!data) return fail("malformed Base64 data");
    return Value(std::move(*data));
}

std::optional<Value> XmlReader::read() {
    // A UTF-8 byte order mark is not an XML blank; left in place it would fail as text outside an
    // element.
    if (startsWith("\xEF\xBB\xBF")) pos_ += 3;
    auto tag = nextTag();
    if (!tag) return std::nullopt;
    const bool wrapped = !tag->closing && tag->name == "plist";
    if (wrapped) {
        if (tag->empty) return fail("an empty property list");
        tag = nextTag();
        if (!tag) return std::nullopt;
    }

    std::vector<Frame> stack;
    std::optional<Value> result;
    // Delivers a finished value to the innermost open container, or makes it the result when none
    // is open. In a dictionary the key is sure to be set, because the loop takes no value there
    // before a key. Clearing it makes the next element a key again.
    const auto finish = [&](Value value) {
        if (stack.empty()) {
            result = std::move(value);
            return;
        }
        Frame& parent = stack.back();
        if (parent.dictionary) {
            parent.dictionary->append(std::move(*parent.key), std::move(value));
            parent.key.reset();
        } else {
            parent.array->push_back(std::move(value));
        }
    };
    // The order of the branches matters. Closing tags go first, then a dictionary with no waiting
    // key, which accepts only a key. Whatever remains is a value, so the depth check covers
    // scalars and containers alike.
    while (true) {
        if (tag->closing) {
            if (stack.empty()) return fail("an unexpected </" + std::string(tag->name) + ">");
            Frame& top = stack.back();
            if (tag->name != (top.dictionary ? "dict" : "array")) {
                return fail("a mismatched </" + std::string(tag->name) + ">");
            }
            if (top.key) return fail("a key without a value");
            // append() did not look for repeated keys, so they are settled once, before the
            // dictionary is handed on.
            if (top.dictionary) top.dictionary->removeDuplicateKeys();
            // The container is moved out before its frame is popped, and the pop comes before
            // finish() so that stack.back() is the parent there. top dangles once the frame is
            // gone.
            Value done =
                top.dictionary ? Value(std::move(top.dictionary)) : Value(std::move(top.array));
            stack.pop_back();
            finish(std::move(done));
        } else if (!stack.empty() && stack.back().dictionary && !stack.back().key) {
            if (tag->name != "key") return fail("a dictionary value without a key");
            auto key = storableText(*tag);
            if (!key) return std::nullopt;
            stack.back().key = std::move(*key);
        } else if (stack.size() > static_cast<std::size_t>(Plist::kMaxDepth)) {
            // Up to kMaxDepth + 1 containers can be open; a value inside the innermost of those
            // fails, even a scalar.
            return fail("nested too deeply");
        } else if (tag->name == "dict" || tag->name == "array") {
            const bool dictionary = tag->name == "dict";
            if (tag->empty) {
                // A self-closed container has no closing tag to come, so it is complete at once
                // and gets no frame.
                finish(dictionary ? Value(Dictionary()) : Value(Array()));
            } else {
                Frame& frame = stack.emplace_back();
                if (dictionary) {
                    frame.dictionary = std::make_shared<Dictionary>();
                } else {
                    frame.array = std::make_shared<Array>();
                }
            }
        } else {
            auto value = scalar(*tag);
            if (!value) return std::nullopt;
            finish(std::move(*value));
        }
        // Tested before another tag is read: an unwrapped root may be the last thing in the text,
        // and nextTag() would then fail.
        if (result) break;
        tag = nextTag();
        if (!tag) return std::nullopt;
    }
    if (wrapped) {
        tag = nextTag();
        if (!tag) return std::nullopt;
        if (!tag->closing || tag->name != "plist") return fail("more than one value in <plist>");
    }
    if (!skipMisc()) return std::nullopt;
    if (pos_ != text_.size()) return fail("text after the property list");
    return result;
}

}  // namespace

// Each call builds a fresh reader, so calls share no state. error may be null and is written only
// on failure, so an earlier message in it survives a success.
std::optional<Value> XmlPlistReader::read(std::string_view text, std::string* error) {
    return XmlReader(text, error).read();
}

}  // namespace sys
