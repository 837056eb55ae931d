#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace demoservice {

// The bytes of request bodies the service holds before a worker takes them: at most `total`
// for everyone, and at most `perAddress` for the connections of one client address, so that
// one client cannot take everyone's share. Safe to use from many threads.
class BodyBudget {
public:
    BodyBudget(std::size_t total, std::size_t perAddress)
        : total_(total), perAddress_(perAddress) {}

    // Takes `bytes` more for `address`; false, taking nothing, when that would pass a limit.
    bool take(std::uint32_t address, std::size_t bytes) {
        std::lock_guard lock(mutex_);
        std::size_t& own = byAddress_[address];
        if (used_ + bytes > total_ || own + bytes > perAddress_) {
            if (own == 0) byAddress_.erase(address);
            return false;
        }
        used_ += bytes;
        own += bytes;
        return true;
    }
    void giveBack(std::uint32_t address, std::size_t bytes) {
        if (bytes == 0) return;
        std::lock_guard lock(mutex_);
        used_ -= bytes;
        if ((byAddress_[address] -= bytes) == 0) byAddress_.erase(address);
    }

private:
    const std::size_t total_;
    const std::size_t perAddress_;
    std::mutex mutex_;
    std::size_t used_ = 0;
    std::unordered_map<std::uint32_t, std::size_t> byAddress_;
};

// Bytes one request holds of the budget, given back when the request is done with.
class BodyReservation {
public:
    BodyReservation(BodyBudget& budget, std::uint32_t address)
        : budget_(budget), address_(address) {}
    ~BodyReservation() { release(); }
    BodyReservation(const BodyReservation&) = delete;
    BodyReservation& operator=(const BodyReservation&) = delete;

    // Holds `total` bytes in all; false (holding what it held) when the budget would pass a
    // limit.
    bool holdUpTo(std::size_t total) {
        if (total <= held_) return true;
        if (!budget_.take(address_, total - held_)) return false;
        held_ = total;
        return true;
    }
    void release() {
        budget_.giveBack(address_, held_);
        held_ = 0;
    }

private:
    BodyBudget& budget_;
    const std::uint32_t address_;
    std::size_t held_ = 0;
};

}  // namespace demoservice
