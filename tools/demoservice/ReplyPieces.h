#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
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
// kept for the next pieces, never more than `kept`.
//
// A piece of bytes that never change under their key (a stored file) is read once and shared:
// every reply sending it holds the one buffer, counted once however many hold it. Let go by
// the last, it stays for the next reply of the same bytes until a buffer is wanted for another
// piece (the one let go longest ago goes first) or until it has lain unheld for `keepIdleFor`
// seconds (dropIdleShared): so a thousand readers of one picture hold one copy, and a burst
// gives its buffers back once it is over. Safe to use from many threads.
class ReplyPieces {
public:
    // Who waits for a buffer (a connection's key).
    using Waiter = std::uint64_t;

    struct Limits {
        std::size_t total = 0;
        std::size_t pieceBytes = 0;
        std::size_t kept = 0;
        double keepIdleFor = 0;  // seconds a shared piece no reply holds stays
    };

    // One buffer's pages, mapped apart from the heap.
    class Buffer {
    public:
        Buffer() : data_(nullptr), size_(0) {}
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
        std::span<char> bytes() const {
            return data_ ? std::span<char>(static_cast<char*>(data_), size_) : std::span<char>();
        }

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
        friend class ReplyPieces;
        ReplyPieces* pieces_;
        Buffer buffer_;
    };

    // Which piece of which bytes: bytes that never change under `body` (and are `size` long),
    // the piece at `index` times the buffers' size.
    struct SharedKey {
        std::uint64_t body = 0;
        std::size_t size = 0;
        std::size_t index = 0;
        bool operator==(const SharedKey&) const = default;
    };

private:
    struct SharedKeyHash {
        std::size_t operator()(const SharedKey& key) const {
            return std::hash<std::uint64_t>()(key.body * 0x9E3779B97F4A7C15ULL ^ key.index);
        }
    };
    struct SharedEntry {
        SharedKey key;
        Buffer buffer;
        std::size_t length = 0;
        std::size_t holders = 0;
        double idleSince = 0;
        bool idle = false;  // in `idle_`, at `idlePlace`
        std::list<SharedEntry*>::iterator idlePlace;
        // A reply claimed it and is reading it (no buffer yet); these wait to be woken.
        bool reading = false;
        std::vector<Waiter> waiting;
    };

public:
    // A reply's hold on a shared piece; let go when destroyed.
    class Shared {
    public:
        Shared(ReplyPieces& pieces, const SharedEntry& entry) : pieces_(&pieces), entry_(&entry) {}
        ~Shared() {
            if (pieces_) pieces_->letGo(entry_->key);
        }
        Shared(Shared&& other) noexcept
            : pieces_(std::exchange(other.pieces_, nullptr)), entry_(other.entry_) {}
        Shared& operator=(Shared&& other) noexcept {
            std::swap(pieces_, other.pieces_);
            std::swap(entry_, other.entry_);
            return *this;
        }
        std::span<const char> bytes() const {
            return std::span<const char>(entry_->buffer.bytes()).first(entry_->length);
        }

    private:
        ReplyPieces* pieces_;
        const SharedEntry* entry_;  // stays while held
    };

    // `wake` is told of a waiter a buffer is kept for, outside the lock; `now` tells the time
    // in seconds, for the shared pieces no reply holds.
    ReplyPieces(
        Limits limits, std::function<void(Waiter)> wake,
        std::function<double()> now = [] { return 0.0; })
        : limits_(limits), wake_(std::move(wake)), now_(std::move(now)) {}

    std::size_t pieceBytes() const { return limits_.pieceBytes; }

    // A buffer kept for `waiter`, else a free one; else none, `waiter` being woken once one is
    // kept for it (see granted).
    std::optional<Piece> take(Waiter waiter) {
        std::lock_guard lock(mutex_);
        if (auto kept = grants_.extract(waiter)) return Piece(*this, std::move(kept.mapped()));
        // No shared piece lies unheld while replies wait (letGo hands it on).
        if (!waiters_.empty() || (held_ >= capacity() && idle_.empty())) {
            if (std::find(waiters_.begin(), waiters_.end(), waiter) == waiters_.end()) {
                waiters_.push_back(waiter);
            }
            return std::nullopt;
        }
        // The shared piece let go longest ago makes room.
        if (held_ >= capacity()) return Piece(*this, evictLocked(*idle_.front()));
        ++held_;
        mostHeld_ = std::max(mostHeld_, held_);
        if (free_.empty()) return Piece(*this, Buffer(limits_.pieceBytes));
        Buffer buffer = std::move(free_.back());
        free_.pop_back();
        return Piece(*this, std::move(buffer));
    }

    // The piece kept under `key`, held now for the caller; none when none is kept (or it is
    // still being read).
    std::optional<Shared> findShared(const SharedKey& key) {
        std::lock_guard lock(mutex_);
        const auto found = shared_.find(key);
        if (found == shared_.end() || found->second.reading) return std::nullopt;
        return holdLocked(found->second);
    }

    // What a reply with a buffer in hand finds under a key: the piece kept (held for it), a
    // piece another reply is reading (`waiter` is woken once it is kept), or nothing, when
    // the caller has claimed it: it reads the piece and shares it, or abandons it, and every
    // reply after it waits meanwhile rather than reading the same piece again.
    struct Claim {
        std::optional<Shared> held;
        bool wait = false;
        bool read() const { return !held && !wait; }
    };
    Claim claimShared(const SharedKey& key, Waiter waiter) {
        std::lock_guard lock(mutex_);
        const auto [place, made] = shared_.try_emplace(key);
        SharedEntry& entry = place->second;
        if (made) {
            entry.key = key;
            entry.reading = true;
            return {};
        }
        if (!entry.reading) return {holdLocked(entry)};
        if (std::find(entry.waiting.begin(), entry.waiting.end(), waiter) == entry.waiting.end()) {
            entry.waiting.push_back(waiter);
        }
        return {.held = std::nullopt, .wait = true};
    }

    // The claimed piece could not be read: the replies waiting for it are woken to try.
    void abandonShared(const SharedKey& key) {
        std::vector<Waiter> waiting;
        {
            std::lock_guard lock(mutex_);
            const auto found = shared_.find(key);
            if (found == shared_.end() || !found->second.reading) return;
            waiting = std::move(found->second.waiting);
            shared_.erase(found);
        }
        for (const Waiter waiter : waiting) wake_(waiter);
    }

    // Keeps the first `length` bytes of `piece` (taken and filled by the caller) as the piece
    // under `key` (claimed by the caller, or not), held for the caller; the replies waiting for
    // it are woken. When another reply kept the same piece meanwhile, that one is held and
    // `piece` goes back.
    Shared share(const SharedKey& key, Piece piece, std::size_t length) {
        piece.pieces_ = nullptr;  // its count goes with it to the shared piece
        std::optional<Buffer> spare;
        std::optional<Shared> held;
        std::vector<Waiter> waiting;
        {
            std::lock_guard lock(mutex_);
            const auto [place, made] = shared_.try_emplace(key);
            SharedEntry& entry = place->second;
            if (made || entry.reading) {
                entry.key = key;
                entry.buffer = std::move(piece.buffer_);
                entry.length = std::min(length, entry.buffer.bytes().size());
                entry.reading = false;
                waiting = std::move(entry.waiting);
            } else {
                spare.emplace(std::move(piece.buffer_));
            }
            held.emplace(holdLocked(entry));
        }
        if (spare) giveBack(std::move(*spare));
        for (const Waiter waiter : waiting) wake_(waiter);
        return std::move(*held);
    }

    // Gives back the shared pieces no reply has held for `keepIdleFor`; how many are left
    // unheld (kept for the next replies).
    std::size_t dropIdleShared() {
        const double now = now_();
        std::vector<Buffer> dropped;
        std::size_t left = 0;
        {
            std::lock_guard lock(mutex_);
            while (!idle_.empty() && now - idle_.front()->idleSince >= limits_.keepIdleFor) {
                dropped.push_back(evictLocked(*idle_.front()));
                --held_;
            }
            // Kept for the next pieces as any buffer given back, within `kept`.
            while (!dropped.empty() && free_.size() < limits_.kept) {
                free_.push_back(std::move(dropped.back()));
                dropped.pop_back();
            }
            left = idle_.size();
        }
        return left;  // `dropped` is unmapped outside the lock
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
    Shared holdLocked(SharedEntry& entry) {
        if (entry.holders++ == 0 && entry.idle) {
            idle_.erase(entry.idlePlace);
            entry.idle = false;
        }
        return Shared(*this, entry);
    }

    // Takes an unheld shared piece's buffer out, still counted in `held_`.
    Buffer evictLocked(SharedEntry& entry) {
        idle_.erase(entry.idlePlace);
        Buffer buffer = std::move(entry.buffer);
        shared_.erase(entry.key);
        return buffer;
    }

    void letGo(const SharedKey& key) {
        std::optional<Buffer> handedOn;
        {
            std::lock_guard lock(mutex_);
            SharedEntry& entry = shared_.find(key)->second;
            if (--entry.holders > 0) return;
            entry.idleSince = now_();
            entry.idlePlace = idle_.insert(idle_.end(), &entry);
            entry.idle = true;
            // A reply waiting for a buffer comes first.
            if (!waiters_.empty()) handedOn.emplace(evictLocked(entry));
        }
        if (handedOn) giveBack(std::move(*handedOn));
    }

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
    const std::function<double()> now_;
    mutable std::mutex mutex_;
    std::size_t held_ = 0;  // buffers taken, kept for a waiter, or shared
    std::size_t mostHeld_ = 0;
    std::vector<Buffer> free_;
    std::deque<Waiter> waiters_;
    std::unordered_map<Waiter, Buffer> grants_;
    // Shared pieces (their addresses stay as others come and go), and those no reply holds,
    // let go longest ago first.
    std::unordered_map<SharedKey, SharedEntry, SharedKeyHash> shared_;
    std::list<SharedEntry*> idle_;
};

}  // namespace demoservice
