#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace demoservice {

// The bytes of request bodies the service holds before a handler takes them: at most `total`
// for everyone and `perPayer` for the requests one signed-in user pays for, of which a user
// takes at most half of what the others leave free, so the more users hold, the smaller each
// one's part, and there is always room for someone else. The requests that name nobody
// signed in hold at most `anonymous` together, `anonymousEach` one of them and
// `anonymousPerAddress` those from one client address. The last `reserve` bytes of `total` are
// kept for requests whose user holds nothing else (and for those naming nobody): users holding
// their whole shares leave room for the others. An address alone pays for nothing: any local
// process may connect from as many loopback addresses as it likes, while a sign-in costs a
// code only its owner reads; it only bounds what one of them takes of the nameless part. Safe
// to use from many threads.
class BodyBudget {
public:
    // A signed-in user; kAnonymous for a request that names none (yet).
    using Payer = std::uint64_t;
    static constexpr Payer kAnonymous = 0;
    // The client's IPv4 address.
    using Address = std::uint32_t;

    struct Limits {
        std::size_t total = 0;
        std::size_t perPayer = 0;
        std::size_t anonymous = 0;
        std::size_t anonymousEach = 0;
        std::size_t anonymousPerAddress = std::numeric_limits<std::size_t>::max();
        std::size_t reserve = 0;
    };

    explicit BodyBudget(Limits limits) : limits_(limits) {}

    // Takes `bytes` more for a request of `payer` from `address` that holds `held` already;
    // false, taking nothing, when that would pass a limit.
    bool take(Payer payer, Address address, std::size_t bytes, std::size_t held) {
        if (payer == kAnonymous && held + bytes > limits_.anonymousEach) return false;
        std::lock_guard lock(mutex_);
        const std::size_t own = heldBy(payer);
        if (payer == kAnonymous) {
            if (own + bytes > limits_.anonymous || used_ + bytes > limits_.total ||
                heldFrom(address) + bytes > limits_.anonymousPerAddress) {
                return false;
            }
        } else {
            const std::size_t ceiling =
                own == held ? limits_.total
                            : limits_.total - std::min(limits_.reserve, limits_.total);
            if (used_ + bytes > ceiling || !fitsUser(own + bytes, used_ - own)) return false;
        }
        used_ += bytes;
        byPayer_[payer] = own + bytes;
        if (payer == kAnonymous) byAddress_[address] += bytes;
        return true;
    }
    void giveBack(Payer payer, Address address, std::size_t bytes) {
        if (bytes == 0) return;
        std::lock_guard lock(mutex_);
        used_ -= bytes;
        if ((byPayer_[payer] -= bytes) == 0) byPayer_.erase(payer);
        if (payer == kAnonymous && (byAddress_[address] -= bytes) == 0) byAddress_.erase(address);
    }
    // Moves `bytes` that `from` holds (sent from `address`) to `to`, a user; false, moving
    // nothing, when that passes the user's part.
    bool move(Payer from, Payer to, Address address, std::size_t bytes) {
        if (bytes == 0 || from == to) return true;
        std::lock_guard lock(mutex_);
        const std::size_t own = heldBy(to);
        if (!fitsUser(own + bytes, used_ - own - bytes)) return false;
        byPayer_[to] = own + bytes;
        if ((byPayer_[from] -= bytes) == 0) byPayer_.erase(from);
        if (from == kAnonymous && (byAddress_[address] -= bytes) == 0) byAddress_.erase(address);
        return true;
    }

private:
    std::size_t heldBy(Payer payer) const {
        const auto found = byPayer_.find(payer);
        return found == byPayer_.end() ? 0 : found->second;
    }
    std::size_t heldFrom(Address address) const {
        const auto found = byAddress_.find(address);
        return found == byAddress_.end() ? 0 : found->second;
    }
    // Whether a user may hold `bytes` beside what the others hold.
    bool fitsUser(std::size_t bytes, std::size_t others) const {
        return bytes <= limits_.perPayer && others <= limits_.total &&
               2 * bytes <= limits_.total - others;
    }

    const Limits limits_;
    std::mutex mutex_;
    std::size_t used_ = 0;
    std::unordered_map<Payer, std::size_t> byPayer_;
    std::unordered_map<Address, std::size_t> byAddress_;
};

// Bytes one request holds of a budget, given back when the request is done with.
class BodyReservation {
public:
    explicit BodyReservation(BodyBudget& budget) : budget_(&budget) {}
    ~BodyReservation() { release(); }
    BodyReservation(const BodyReservation&) = delete;
    BodyReservation& operator=(const BodyReservation&) = delete;

    BodyBudget::Payer payer() const { return payer_; }
    void setAddress(BodyBudget::Address address) { address_ = address; }
    // Pays the next request's body from `budget`; only while nothing is held.
    void payFrom(BodyBudget& budget) {
        if (held_ == 0) budget_ = &budget;
    }

    // Holds `total` bytes in all; false (holding what it held) when the budget would pass a
    // limit.
    bool holdUpTo(std::size_t total) {
        if (total <= held_) return true;
        if (!budget_->take(payer_, address_, total - held_, held_)) return false;
        held_ = total;
        return true;
    }
    // Moves what is held to `payer`'s share; false (nothing moved) when it does not fit there.
    bool payBy(BodyBudget::Payer payer) {
        if (!budget_->move(payer_, payer, address_, held_)) return false;
        payer_ = payer;
        return true;
    }
    // Gives everything back; the next request starts unpaid for.
    void release() {
        budget_->giveBack(payer_, address_, held_);
        held_ = 0;
        payer_ = BodyBudget::kAnonymous;
    }

private:
    BodyBudget* budget_;
    BodyBudget::Address address_ = 0;
    BodyBudget::Payer payer_ = BodyBudget::kAnonymous;
    std::size_t held_ = 0;
};

}  // namespace demoservice
