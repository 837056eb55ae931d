#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace demoservice {

// The buffers the pieces of replies are read into on their way out, all of one size, at most
// `total` bytes of them at once: a reply takes one for its next piece once its reader has taken
// the last, and gives it back once the socket has taken it. A reply that finds none free waits:
// the next buffer given back is kept for the first reply waiting, and it is woken to take it.
// Buffers are mapped on their own, so a buffer let go goes back to the system whole; a few are
// kept for the next pieces, never more than `kept`. Safe to use from many threads.
class ReplyPieces {
public:
    // Who waits for a buffer (a connection's key).
    using Waiter = std::uint64_t;

    struct Limits {
        std::size_t total = 0;
        std::size_t pieceBytes = 0;
        std::size_t kept = 0;
    };

    // One buffer's pages, mapped apart from the heap.
    class Buffer {
    public:
        explicit Buffer(std::size_t size)
            : data_(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                           0)),
              size_(size) {
            if (data_ == MAP_FAILED) throw std::bad_alloc();
        }
        ~Buffer() {
            if (data_) ::munmap(data_, size_);
        }
        Buffer(Buffer&& other) noexcept
            : data_(std::exchange(other.data_, nullptr)), size_(other.size_) {}
        Buffer& operator=(Buffer&& other) noexcept {
            std::swap(data_, other.data_);
            std::swap(size_, other.size_);
            return *this;
        }
        std::span<char> bytes() const { return {static_cast<char*>(data_), size_}; }

    private:
        void* data_;
        std::size_t size_;
    };

    // A buffer taken from the pieces; given back when destroyed.
    class Piece {
    public:
        Piece(ReplyPieces& pieces, Buffer buffer) : pieces_(&pieces), buffer_(std::move(buffer)) {}
        ~Piece() {
            if (pieces_) pieces_->giveBack(std::move(buffer_));
        }
        Piece(Piece&& other) noexcept
            : pieces_(std::exchange(other.pieces_, nullptr)), buffer_(std::move(other.buffer_)) {}
        Piece& operator=(Piece&& other) noexcept {
            std::swap(pieces_, other.pieces_);
            std::swap(buffer_, other.buffer_);
            return *this;
        }
        std::span<char> bytes() const { return buffer_.bytes(); }

    private:
        ReplyPieces* pieces_;
        Buffer buffer_;
    };

    // `wake` is told of a waiter a buffer is kept for, outside the lock.
    ReplyPieces(Limits limits, std::function<void(Waiter)> wake)
        : limits_(limits), wake_(std::move(wake)) {}

    // A buffer kept for `waiter`, else a free one; else none, `waiter` being woken once one is
    // kept for it (see granted).
    std::optional<Piece> take(Waiter waiter) {
        std::lock_guard lock(mutex_);
        if (auto kept = grants_.extract(waiter)) return Piece(*this, std::move(kept.mapped()));
        if (!waiters_.empty() || held_ >= capacity()) {
            if (std::find(waiters_.begin(), waiters_.end(), waiter) == waiters_.end()) {
                waiters_.push_back(waiter);
            }
            return std::nullopt;
        }
        ++held_;
        mostHeld_ = std::max(mostHeld_, held_);
        if (free_.empty()) return Piece(*this, Buffer(limits_.pieceBytes));
        Buffer buffer = std::move(free_.back());
        free_.pop_back();
        return Piece(*this, std::move(buffer));
    }

    // `waiter` waits no more (it is gone): what was kept for it goes to the next one.
    void forget(Waiter waiter) {
        std::optional<Buffer> kept;
        {
            std::lock_guard lock(mutex_);
            std::erase(waiters_, waiter);
            if (auto grant = grants_.extract(waiter)) kept.emplace(std::move(grant.mapped()));
        }
        if (kept) giveBack(std::move(*kept));
    }

    // What the buffers taken hold, in bytes, now and at most since the start.
    std::size_t heldBytes() const {
        std::lock_guard lock(mutex_);
        return held_ * limits_.pieceBytes;
    }
    std::size_t mostHeldBytes() const {
        std::lock_guard lock(mutex_);
        return mostHeld_ * limits_.pieceBytes;
    }
    std::size_t waiting() const {
        std::lock_guard lock(mutex_);
        return waiters_.size();
    }

private:
    // How many buffers may be taken at once: one at least, or no reply could go on.
    std::size_t capacity() const {
        return std::max<std::size_t>(1,
                                     limits_.total / std::max<std::size_t>(1, limits_.pieceBytes));
    }

    void giveBack(Buffer buffer) {
        std::optional<Waiter> woken;
        std::optional<Buffer> dropped;
        {
            std::lock_guard lock(mutex_);
            if (!waiters_.empty()) {
                woken = waiters_.front();
                waiters_.pop_front();
                grants_.emplace(*woken, std::move(buffer));
            } else {
                --held_;
                if (free_.size() < limits_.kept) {
                    free_.push_back(std::move(buffer));
                } else {
                    dropped.emplace(std::move(buffer));
                }
            }
        }
        // Unmapped outside the lock.
        dropped.reset();
        if (woken && wake_) wake_(*woken);
    }

    const Limits limits_;
    const std::function<void(Waiter)> wake_;
    mutable std::mutex mutex_;
    std::size_t held_ = 0;  // buffers taken, or kept for a waiter
    std::size_t mostHeld_ = 0;
    std::vector<Buffer> free_;
    std::deque<Waiter> waiters_;
    std::unordered_map<Waiter, Buffer> grants_;
};

}  // namespace demoservice
