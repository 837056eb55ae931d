/*
 * Implements a value of varying kind and the two containers it can hold. A Value keeps its content
 * in the variant v_, with arrays and dictionaries behind shared pointers, so copying a Value
 * shares its container and deepCopy is what separates them. Reading a value as a kind it does not
 * have gives zero, empty, null or none instead of failing, which lets lookups be chained.
 * Dictionary keeps its entries in a vector, in the order they were added, and searches them one by
 * one.
 */
#include "platform/foundation/Value.h"

#include <utility>

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_map>

namespace sys {
namespace {

// One lasting object, so a lookup that finds nothing can still return a reference.
const Value& noneValue() {
    static const Value none;
    return none;
}

const std::string& emptyString() {
    static const std::string empty;
    return empty;
}

}  // namespace

// ---- Array

Array::Array(std::initializer_list<Value> items) : items_(items) {}
Array::Array(std::vector<Value> items) : items_(std::move(items)) {}

// Takes a signed index so that a negative one is recognised; outside the array the answer is none.
const Value& Array::at(std::int64_t i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= items_.size()) return noneValue();
    return items_[static_cast<std::size_t>(i)];
}

void Array::push_back(Value v) {
    items_.push_back(std::move(v));
}

void Array::insert(std::size_t index, Value v) {
    // An index past the end means append: inserting at 10 into three items puts the value at 3.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())),
                  std::move(v));
}

void Array::erase(std::size_t index) {
    // An index outside the array is ignored.
    if (index < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

// ---- Dictionary

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    entries_.reserve(entries.size());
    // Goes through set(), so a key listed twice keeps its first place and its last value.
    for (const auto& [key, value] : entries) set(key, value);
}

// The pointer leads into entries_ and may dangle after the next set, append or remove. If append
// has left a key twice, the first one is found.
const Value* Dictionary::find(std::string_view key) const {
    for (const auto& entry : entries_) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

Value* Dictionary::find(std::string_view key) {
    // Dropping the const is allowed because this overload runs on a dictionary that is not const
    // itself.
    return const_cast<Value*>(std::as_const(*this).find(key));
}

bool Dictionary::contains(std::string_view key) const {
    return find(key) != nullptr;
}

const Value& Dictionary::get(std::string_view key) const {
    const Value* v = find(key);
    return v ? *v : noneValue();
}

void Dictionary::set(std::string key, Value value) {
    // An existing key is overwritten where it stands, so changing a value does not alter the
    // order.
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    entries_.emplace_back(std::move(key), std::move(value));
}

// Skips the search that set() makes, which saves time when filling a large dictionary. The caller
// must know the key is new or call removeDuplicateKeys() afterwards.
void Dictionary::append(std::string key, Value value) {
    entries_.emplace_back(std::move(key), std::move(value));
}

// Leaves what set() would have left: each key at its first place with its last value. From a=1,
// b=2, a=3 come the slots (0,2) and (1,1), and so a=3, b=2.
void Dictionary::removeDuplicateKeys() {
    const std::size_t n = entries_.size();
    if (n < 2) return;
    bool duplicated = false;
    // Small dictionaries are the common case: comparing pairs beats hashing there.
    constexpr std::size_t kPairwiseLimit = 16;
    // At 16 entries this is at most 120 comparisons, with nothing allocated. Finding a duplicate
    // just leads on to the general way below.
    if (n <= kPairwiseLimit) {
        for (std::size_t i = 1; i < n && !duplicated; ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (entries_[i].first == entries_[j].first) {
                    duplicated = true;
                    break;
                }
            }
        }
        if (!duplicated) return;
    }
    // For each distinct key: where it first appears and where its last value is.
    std::unordered_map<std::string_view, std::size_t> slotOfKey;
    // The map's keys are views of the strings in entries_, so those must stay put until the last
    // lookup is done.
    slotOfKey.reserve(n);
    std::vector<std::pair<std::size_t, std::size_t>> slots;
    for (std::size_t i = 0; i < n; ++i) {
        // slots.size() is the index the next slot will get. For a key already in the map, emplace
        // changes nothing and `it` leads to the slot it has.
        const auto [it, inserted] = slotOfKey.emplace(entries_[i].first, slots.size());
        if (inserted) {
            slots.emplace_back(i, i);
        } else {
            slots[it->second].second = i;
        }
    }
    // A large dictionary without duplicates ends here, before anything has been moved.
    if (slots.size() == n) return;
    std::vector<Entry> kept;
    kept.reserve(slots.size());
    for (const auto& [first, last] : slots) {
        // Slots belong to different keys, so no string or value is moved from twice.
        kept.emplace_back(std::move(entries_[first].first), std::move(entries_[last].second));
    }
    entries_ = std::move(kept);
}

bool Dictionary::remove(std::string_view key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) out.push_back(entry.first);
    return out;
}

// ---- Value

Value::Value(unsigned long long i) {
    // A number too large for int64 becomes a double, so it stays positive and loses some digits
    // instead: 18446744073709551615 is kept as 2 to the power 64.
    if (i > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())) {
        v_ = static_cast<double>(i);
    } else {
        v_ = static_cast<std::int64_t>(i);
    }
}

Value Value::array(std::initializer_list<Value> items) {
    return Value(std::make_shared<Array>(items));
}

Value Value::dictionary(std::initializer_list<Dictionary::Entry> entries) {
    return Value(std::make_shared<Dictionary>(entries));
}

bool Value::asBool() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(v_);
        case Type::Int:
            return std::get<std::int64_t>(v_) != 0;
        case Type::Double:
            // Fractions such as 0.5 are true, and so is NaN, which compares unequal to zero.
            return std::get<double>(v_) != 0.0;
        // Strings are false here whatever they say; UserDefaults::boolForKey reads their text
        // before it gets this far.
        default:
            return false;
    }
}

std::int64_t Value::asInt() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(v_) ? 1 : 0;
        case Type::Int:
            return std::get<std::int64_t>(v_);
        case Type::Double: {
            const double d = std::get<double>(v_);
            // Converting a double that is NaN or out of range to an integer is undefined in C++,
            // so these cases are answered first.
            if (std::isnan(d)) return 0;
            // The constant is 2 to the power 63, one more than INT64_MAX, which a double cannot
            // hold exactly; hence >= and not >.
            if (d >= 9.2233720368547758e18) return INT64_MAX;
            if (d <= -9.2233720368547758e18) return INT64_MIN;
            // Cuts towards zero: 2.75 gives 2 and -2.75 gives -2.
            return static_cast<std::int64_t>(d);
        }
        default:
            return 0;
    }
}

double Value::asDouble() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(v_) ? 1.0 : 0.0;
        case Type::Int:
            return static_cast<double>(std::get<std::int64_t>(v_));
        case Type::Double:
            return std::get<double>(v_);
        default:
            return 0.0;
    }
}

const std::string& Value::asString() const {
    // The reference is to the value's own string, so it lasts only as long as this Value is kept
    // and not changed.
    if (const auto* s = std::get_if<std::string>(&v_)) return *s;
    return emptyString();
}

Data Value::takeData() {
    // Moves the bytes out without a copy. The value is still of kind Data afterwards, but empty,
    // so a second call returns nothing.
    if (auto* d = std::get_if<Data>(&v_)) return std::exchange(*d, Data());
    return {};
}

const Data& Value::asData() const {
    static const Data empty;
    if (const auto* d = std::get_if<Data>(&v_)) return *d;
    return empty;
}

Date Value::asDate() const {
    if (const auto* d = std::get_if<Date>(&v_)) return *d;
    return {};
}

// Hands out the shared container itself: a change made through the pointer shows in every Value
// that shares it. Null for other kinds, so check before use.
ArrayPtr Value::asArray() const {
    if (const auto* a = std::get_if<ArrayPtr>(&v_)) return *a;
    return nullptr;
}

DictionaryPtr Value::asDictionary() const {
    if (const auto* d = std::get_if<DictionaryPtr>(&v_)) return *d;
    return nullptr;
}

const Value& Value::operator[](std::string_view key) const {
    // A missing key gives none, and none indexed again gives none, so a path of keys needs no
    // checks between its steps. The stored pointer must not be null.
    if (const auto* d = std::get_if<DictionaryPtr>(&v_)) return (*d)->get(key);
    return noneValue();
}

const Value& Value::at(std::int64_t index) const {
    if (const auto* a = std::get_if<ArrayPtr>(&v_)) return (*a)->at(index);
    return noneValue();
}

std::size_t Value::count() const {
    if (const auto* a = std::get_if<ArrayPtr>(&v_)) return (*a)->size();
    if (const auto* d = std::get_if<DictionaryPtr>(&v_)) return (*d)->size();
    // Strings and data count as 0 too; this is the number of items, not a length.
    return 0;
}

std::string shortestDoubleText(double d) {
    // Dealt with first, because "nan" and "inf" contain neither a point nor an "e" and would get
    // the ".0" below.
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // which fits easily in 64 characters.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    std::string text(buf, end);
    // Marks whole numbers as doubles: 3 becomes "3.0", while "1e+20" stays as it is.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string Value::numberText() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(v_) ? "1" : "0";
        case Type::Int:
            return std::to_string(std::get<std::int64_t>(v_));
        case Type::Double: {
            const double d = std::get<double>(v_);
            // Whole numbers print like integers, as a boxed number's text does.
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
                // The limit in the condition keeps this cast in range. 2.0 gives "2", while 2.75
                // goes on to shortestDoubleText and gives "2.75".
                return std::to_string(static_cast<std::int64_t>(d));
            }
            return shortestDoubleText(d);
        }
        default:
            return {};
    }
}

// Stricter than ==: two containers are the same only if they are one object, and 1 and 1.0 differ
// because their kinds do.
bool Value::isSame(const Value& other) const {
    if (type() != other.type()) return false;
    if (const auto* a = std::get_if<ArrayPtr>(&v_)) return *a == std::get<ArrayPtr>(other.v_);
    if (const auto* d = std::get_if<DictionaryPtr>(&v_)) {
        return *d == std::get<DictionaryPtr>(other.v_);
    }
    return *this == other;
}

bool operator==(const Value& a, const Value& b) {
    if (a.type() != b.type()) {
        // Numbers compare by value across representations, booleans stay apart.
        if ((a.isInt() || a.isDouble()) && (b.isInt() || b.isDouble())) {
            // So 1 equals 1.0, but true does not equal 1.
            return a.asDouble() == b.asDouble();
        }
        return false;
    }
    switch (a.type()) {
        case Value::Type::Array: {
            const auto& x = *a.asArray();
            const auto& y = *b.asArray();
            // The same object is equal without a walk; otherwise the items are compared in order,
            // nested containers included.
            return &x == &y || x.items() == y.items();
        }
        case Value::Type::Dictionary: {
            const auto& x = *a.asDictionary();
            const auto& y = *b.asDictionary();
            if (&x == &y) return true;
            if (x.size() != y.size()) return false;
            // Order does not matter. With equal sizes and no key twice, finding each key of x in y
            // is enough, as y then has no room for another.
            for (const auto& [key, value] : x) {
                const Value* other = y.find(key);
                if (!other || !(*other == value)) return false;
            }
            return true;
        }
        default:
            return a.v_ == b.v_;
    }
}

// Copies the whole tree, so that no container in the result is shared with the source, and gives
// the containers at every level the same mutable flag.
Value Value::deepCopy(bool mutableContainers) const {
    if (const auto* a = std::get_if<ArrayPtr>(&v_)) {
        auto copy = std::make_shared<Array>();
        copy->reserve((*a)->size());
        for (const auto& item : **a) copy->push_back(item.deepCopy(mutableContainers));
        copy->setMutable(mutableContainers);
        return Value(std::move(copy));
    }
    if (const auto* d = std::get_if<DictionaryPtr>(&v_)) {
        auto copy = std::make_shared<Dictionary>();
        copy->reserve((*d)->size());
        // append() is enough because the keys come from a dictionary already; set() would search
        // the copy again for each entry.
        for (const auto& [key, value] : **d) copy->append(key, value.deepCopy(mutableContainers));
        copy->setMutable(mutableContainers);
        return Value(std::move(copy));
    }
    // Other kinds hold no container, so an ordinary copy will do.
    return *this;
}

// Builds text for logs and test messages, calling itself for nested values: a dictionary may read
// {k = (1, "a")}. Strings are not escaped, so the text is not meant to be parsed back.
std::string Value::description() const {
    std::ostringstream out;
    switch (type()) {
        case Type::None:
            out << "<none>";
            break;
        case Type::Null:
            out << "<null>";
            break;
        case Type::Bool:
        case Type::Int:
        case Type::Double:
            out << numberText();
            break;
        case Type::String:
            out << '"' << asString() << '"';
            break;
        case Type::Data:
            // Gives the size alone, as the bytes may be long and need not be printable.
            out << "<" << asData().size() << " bytes>";
            break;
        case Type::Date:
            out << "<date " << shortestDoubleText(asDate().secondsSince1970) << ">";
            break;
        case Type::Array: {
            out << '(';
            bool first = true;
            for (const auto& item : *asArray()) {
                out << (first ? "" : ", ") << item.description();
                first = false;
            }
            out << ')';
            break;
        }
        case Type::Dictionary: {
            out << '{';
            bool first = true;
            for (const auto& [key, value] : *asDictionary()) {
                out << (first ? "" : ", ") << key << " = " << value.description();
                first = false;
            }
            out << '}';
            break;
        }
    }
    return out.str();
}

}  // namespace sys
