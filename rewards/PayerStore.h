#pragma once

#include <functional>
#include <string>

#include "platform/foundation/Value.h"

// Money taken that waits for the person who paid: one list per payer in the user defaults,
// under the store's name, a dot and his user id. Only his own sign-in reads or empties it.
class PayerStore {
public:
    explicit PayerStore(std::string name) : name_(std::move(name)) {}

    std::string keyOf(const std::string& payer) const { return name_ + "." + payer; }
    // The payer's entries (an array, empty when none or no payer).
    sys::Value entriesOf(const std::string& payer) const;
    void save(const std::string& payer, const sys::Value& entries);
    // Adds the entry unless an equal one is kept already.
    void add(const std::string& payer, const sys::Value& entry);
    // Drops the payer's entries that `which` names.
    void removeIf(const std::string& payer, const std::function<bool(const sys::Value&)>& which);

private:
    std::string name_;
};
