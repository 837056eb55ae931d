#pragma once

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace demoservice {

// The kernel's send buffers of the connections: each its own (`own`) and, for replies whose
// readers drain them, grown ones, which together hold at most `growth` more than the
// connections' own. Sizes are as the kernel counts them: Linux books twice the size asked for
// (its bookkeeping beside the bytes) and stops tuning a buffer set by hand. Safe to use from
// many threads.
class SendBuffers {
public:
    SendBuffers(std::size_t own, std::size_t growth) : own_(own), growth_(growth) {}

    std::size_t own() const { return own_; }
    // What the grown buffers hold beyond their connections' own, now.
    std::size_t grown() const { return grown_.load(); }

    // Sets the socket's buffer to `bytes` as the kernel counts it.
    static void set(int fd, std::size_t bytes) {
        const int asked = static_cast<int>(std::max<std::size_t>(bytes / 2, 1));
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &asked, sizeof asked);
    }

    // Doubles the socket's buffer of `size`, up to `most`, as far as the growth left allows;
    // its size after.
    std::size_t grow(int fd, std::size_t size, std::size_t most) {
        const std::size_t wanted = std::min(2 * size, most);
        if (wanted <= size) return size;
        std::size_t grown = grown_.load();
        do {
            if (grown + (wanted - size) > growth_) return size;
        } while (!grown_.compare_exchange_weak(grown, grown + (wanted - size)));
        set(fd, wanted);
        return wanted;
    }

    // Sets the socket's buffer of `size` back to its own; its size after.
    std::size_t shrink(int fd, std::size_t size) {
        if (size <= own_) return size;
        set(fd, own_);
        giveBack(size);
        return own_;
    }

    // What a buffer of `size` grew goes back (its connection is closing).
    void giveBack(std::size_t size) {
        if (size > own_) grown_ -= size - own_;
    }

private:
    const std::size_t own_;
    const std::size_t growth_;
    std::atomic<std::size_t> grown_ = 0;
};

}  // namespace demoservice
