/*
 * Reads a payer's whole list from the user defaults, changes it in memory and writes it back
 * whole, so two overlapping changes to one list would lose one.
 */
#include "rewards/PayerStore.h"

#include <algorithm>

#include "platform/foundation/UserDefaults.h"

sys::Value PayerStore::entriesOf(const std::string& payer) const {
    sys::Value entries = sys::Value::array();
    if (payer.empty()) return entries;
    const sys::Value stored = sys::UserDefaults::standard().objectForKey(keyOf(payer));
    // A stored value of another type reads as an empty list, which the next add overwrites.
    if (stored.isArray()) entries.asArray()->items() = stored.asArray()->items();
    return entries;
}

void PayerStore::save(const std::string& payer, const sys::Value& entries) {
    // Without a payer, add also ends here and keeps nothing.
    if (payer.empty()) return;
    sys::UserDefaults::standard().setObject(entries, keyOf(payer));
}

void PayerStore::add(const std::string& payer, const sys::Value& entry) {
    sys::Value entries = entriesOf(payer);
    auto& list = entries.asArray()->items();
    if (std::find(list.begin(), list.end(), entry) != list.end()) return;
    list.push_back(entry);
    save(payer, entries);
}

void PayerStore::removeIf(const std::string& payer,
                          const std::function<bool(const sys::Value&)>& which) {
    sys::Value entries = entriesOf(payer);
    // Removing the last entry stores an empty array; the key stays.
    if (std::erase_if(entries.asArray()->items(), which) > 0) save(payer, entries);
}
