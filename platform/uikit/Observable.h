#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sys {

// A property whose changes others can watch: the holder keeps an explicit list of observers
// and tells each of them the old and the new value. Observers tied to an owner are skipped,
// and dropped, once the owner is gone, so an owner that forgets to remove itself is harmless.
// Observers may add or remove observers, or set the value again, while being told; one removed
// during a notification is not called after its removal. Main thread only.
template <class T>
class Observable {
public:
    using Observer = std::function<void(const T& oldValue, const T& newValue)>;
    using Token = std::uint64_t;

    Observable() = default;
    explicit Observable(T initial) : value_(std::move(initial)) {}
    // Observers belong to the property they watch, not to a copy of its value.
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& get() const { return value_; }

    // Stores the value and tells the observers when it differs from the old one, or always
    // when `notifyAlways` (values without == always notify).
    void set(T value, bool notifyAlways = false) {
        bool changed = true;
        if constexpr (std::equality_comparable<T>) changed = !(value == value_);
        T old = std::exchange(value_, std::move(value));
        if (changed || notifyAlways) notify(std::move(old), value_);
    }

    // An observer that stays until removed.
    Token addObserver(Observer observer) { return add({}, false, std::move(observer)); }
    // An observer that lives as long as `owner`.
    template <class Owner>
    Token addObserver(const std::shared_ptr<Owner>& owner, Observer observer) {
        return add(std::weak_ptr<const void>(owner), true, std::move(observer));
    }
    void removeObserver(Token token) {
        std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
            if (e->token != token) return false;
            e->removed = true;
            return true;
        });
    }
    // Every observer tied to `owner`.
    template <class Owner>
    void removeObservers(const std::shared_ptr<Owner>& owner) {
        const std::weak_ptr<const void> target(owner);
        std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
            const bool same =
                e->hasOwner && !e->owner.owner_before(target) && !target.owner_before(e->owner);
            if (same) e->removed = true;
            return same;
        });
    }
    // Observers still listening (owners alive).
    std::size_t observerCount() const {
        std::size_t count = 0;
        for (const auto& e : entries_) count += e->alive() ? 1 : 0;
        return count;
    }

private:
    struct Entry {
        Token token = 0;
        std::weak_ptr<const void> owner;
        bool hasOwner = false;
        bool removed = false;
        Observer observer;
        bool alive() const { return !removed && (!hasOwner || !owner.expired()); }
    };

    Token add(std::weak_ptr<const void> owner, bool hasOwner, Observer observer) {
        auto entry = std::make_shared<Entry>();
        entry->token = ++lastToken_;
        entry->owner = std::move(owner);
        entry->hasOwner = hasOwner;
        entry->observer = std::move(observer);
        entries_.push_back(entry);
        return entry->token;
    }

    // By value: an observer may set the property again while the others are being told.
    void notify(const T before, const T after) {
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return !e->alive(); });
        // A copy of the list: observers may change it while being told.
        const auto entries = entries_;
        for (const auto& entry : entries) {
            if (!entry->alive() || !entry->observer) continue;
            // Keep a tied owner alive while its observer runs.
            const std::shared_ptr<const void> owner = entry->owner.lock();
            if (entry->hasOwner && !owner) continue;
            entry->observer(before, after);
        }
    }

    T value_{};
    std::vector<std::shared_ptr<Entry>> entries_;
    Token lastToken_ = 0;
};

}  // namespace sys
