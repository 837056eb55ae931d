#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace demoservice {

// The bytes of request bodies the service holds before a handler takes them: at most `total`
// for everyone, at most `perPayer` for the requests one signed-in user pays for, at most
// `anonymous` for all requests that name nobody signed in together and `anonymousEach` for
// one of them. The last `reserve` bytes of `total` are kept for requests whose user holds
// nothing else (and for those naming nobody): users holding their whole shares leave room for
// the others. A client address is no payer: any local process may connect from as many
// loopback addresses as it likes, while a sign-in costs a code only its owner reads. Safe to
// use from many threads.
class BodyBudget {
public:
    // A signed-in user; kAnonymous for a request that names none (yet).
    using Payer = std::uint64_t;
    static constexpr Payer kAnonymous = 0;

    struct Limits {
        std::size_t total = 0;
        std::size_t perPayer = 0;
        std::size_t anonymous = 0;
        std::size_t anonymousEach = 0;
        std::size_t reserve = 0;
    };

    explicit BodyBudget(Limits limits) : limits_(limits) {}

    // Takes `bytes` more for a request of `payer` that holds `held` already; false, taking
    // nothing, when that would pass a limit.
    bool take(Payer payer, std::size_t bytes, std::size_t held) {
        if (payer == kAnonymous && held + bytes > limits_.anonymousEach) return false;
        std::lock_guard lock(mutex_);
        const std::size_t share = payer == kAnonymous ? limits_.anonymous : limits_.perPayer;
        const auto found = byPayer_.find(payer);
        const std::size_t own = found == byPayer_.end() ? 0 : found->second;
        const bool holdsNothingElse = payer == kAnonymous || own == held;
        const std::size_t ceiling = holdsNothingElse
                                        ? limits_.total
                                        : limits_.total - std::min(limits_.reserve, limits_.total);
        if (used_ + bytes > ceiling || own + bytes > share) return false;
        used_ += bytes;
        byPayer_[payer] = own + bytes;
        return true;
    }
    void giveBack(Payer payer, std::size_t bytes) {
        if (bytes == 0) return;
        std::lock_guard lock(mutex_);
        used_ -= bytes;
        if ((byPayer_[payer] -= bytes) == 0) byPayer_.erase(payer);
    }
    // Moves `bytes` that `from` holds to `to`; false, moving nothing, when `to`'s share would
    // pass its limit.
    bool move(Payer from, Payer to, std::size_t bytes) {
        if (bytes == 0 || from == to) return true;
        std::lock_guard lock(mutex_);
        const std::size_t share = to == kAnonymous ? limits_.anonymous : limits_.perPayer;
        const auto found = byPayer_.find(to);
        const std::size_t own = found == byPayer_.end() ? 0 : found->second;
        if (own + bytes > share) return false;
        byPayer_[to] = own + bytes;
        if ((byPayer_[from] -= bytes) == 0) byPayer_.erase(from);
        return true;
    }

private:
    const Limits limits_;
    std::mutex mutex_;
    std::size_t used_ = 0;
    std::unordered_map<Payer, std::size_t> byPayer_;
};

// Bytes one request holds of the budget, given back when the request is done with.
class BodyReservation {
public:
    explicit BodyReservation(BodyBudget& budget) : budget_(budget) {}
    ~BodyReservation() { release(); }
    BodyReservation(const BodyReservation&) = delete;
    BodyReservation& operator=(const BodyReservation&) = delete;

    BodyBudget::Payer payer() const { return payer_; }

    // Holds `total` bytes in all; false (holding what it held) when the budget would pass a
    // limit.
    bool holdUpTo(std::size_t total) {
        if (total <= held_) return true;
        if (!budget_.take(payer_, total - held_, held_)) return false;
        held_ = total;
        return true;
    }
    // Moves what is held to `payer`'s share; false (nothing moved) when it does not fit there.
    bool payBy(BodyBudget::Payer payer) {
        if (!budget_.move(payer_, payer, held_)) return false;
        payer_ = payer;
        return true;
    }
    // Gives everything back; the next request starts unpaid for.
    void release() {
        budget_.giveBack(payer_, held_);
        held_ = 0;
        payer_ = BodyBudget::kAnonymous;
    }

private:
    BodyBudget& budget_;
    BodyBudget::Payer payer_ = BodyBudget::kAnonymous;
    std::size_t held_ = 0;
};

}  // namespace demoservice
