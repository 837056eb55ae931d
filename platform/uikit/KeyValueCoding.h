#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/foundation/Value.h"

namespace sys {

// Setting an object's properties by name from loosely typed values, the way models are filled
// from decoded dictionaries. Each class keeps one table of its settable properties; a name the
// table does not know is the caller's to handle (models ignore it).
class KeyValueCoding {
public:
    template <class T>
    using Setter = std::function<void(T&, const Value&)>;

    // The settable properties of one class, by name.
    template <class T>
    class Table {
    public:
        Table(std::initializer_list<std::pair<const std::string, Setter<T>>> setters)
            : setters_(setters) {}

        // Sets the property named `key`; false when the class has no such property.
        bool setValue(T& object, std::string_view key, const Value& value) const {
            const auto found = setters_.find(key);
            if (found == setters_.end()) return false;
            found->second(object, value);
            return true;
        }
        bool contains(std::string_view key) const { return setters_.contains(key); }

    private:
        std::map<std::string, Setter<T>, std::less<>> setters_;
    };

    // A setter for a data member, converting the value to the member's type: a Value member
    // stores it unchanged; texts, integers, doubles and booleans convert as the functions below.
    template <class T, class M>
    static Setter<T> property(M T::*member) {
        return [member](T& object, const Value& value) { object.*member = convert<M>(value); };
    }

    // Texts unchanged, numbers as their text form; "" for anything else.
    static std::string stringValue(const Value& value);
    // Numbers as they are, texts read by their leading number (sys::TextNumbers); 0 / false
    // for anything else.
    static std::int64_t integerValue(const Value& value);
    static double doubleValue(const Value& value);
    static bool boolValue(const Value& value);

private:
    template <class M>
    static M convert(const Value& value) {
        if constexpr (std::is_same_v<M, Value>) {
            return value;
        } else if constexpr (std::is_same_v<M, std::string>) {
            return stringValue(value);
        } else if constexpr (std::is_same_v<M, bool>) {
            return boolValue(value);
        } else if constexpr (std::is_floating_point_v<M>) {
            return static_cast<M>(doubleValue(value));
        } else {
            static_assert(std::is_integral_v<M>, "no conversion from Value to this member type");
            return static_cast<M>(integerValue(value));
        }
    }
};

}  // namespace sys
