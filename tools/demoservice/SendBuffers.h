#pragma once

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace demoservice {

// The kernel's send buffers of the connections: each its own (`own`) and, for replies whose
// readers drain them, grown ones, which together hold at most `growth` more than the
// connections' own. What a buffer grew stays booked until the kernel has let the bytes go: a
// buffer set back to its own size still holds what was sent into it while it was larger, until
// its reader takes it (or its connection is reset). Sizes are as the kernel counts them: Linux
// books twice the size asked for (its bookkeeping beside the bytes) and stops tuning a buffer
// set by hand. Safe to use from many threads, each buffer from one at a time.
class SendBuffers {
public:
    // One connection's buffer: its size, and what it holds of the growth budget.
    struct Buffer {
        std::size_t size;
        std::size_t booked = 0;
    };

    SendBuffers(std::size_t own, std::size_t growth) : own_(own), growth_(growth) {}

    std::size_t own() const { return own_; }
    Buffer fresh() const { return {own_, 0}; }
    // What the buffers hold of the growth budget, now.
    std::size_t grown() const { return grown_.load(); }

    // Sets the socket's buffer to `bytes` as the kernel counts it.
    static void set(int fd, std::size_t bytes) {
        const int asked = static_cast<int>(std::max<std::size_t>(bytes / 2, 1));
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &asked, sizeof asked);
    }

    // What the kernel holds of what was sent on the socket, not taken by its peer yet.
    static std::size_t unsent(int fd) {
        int queued = 0;
        if (::ioctl(fd, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
        return static_cast<std::size_t>(queued);
    }

    // Doubles the buffer, up to `most`, as far as the growth left allows (what it still holds
    // booked counts towards it).
    void grow(int fd, Buffer& buffer, std::size_t most) {
        const std::size_t wanted = std::min(2 * buffer.size, most);
        if (wanted <= buffer.size) return;
        const std::size_t needed = wanted - own_;
        if (needed > buffer.booked) {
            const std::size_t more = needed - buffer.booked;
            std::size_t grown = grown_.load();
            do {
                if (grown + more > growth_) return;
            } while (!grown_.compare_exchange_weak(grown, grown + more));
            buffer.booked = needed;
        }
        set(fd, wanted);
        buffer.size = wanted;
    }

    // Sets the buffer back to its own size; what the kernel still holds past it stays booked
    // (see settle).
    void shrink(int fd, Buffer& buffer) {
        if (buffer.size <= own_) return;
        set(fd, own_);
        buffer.size = own_;
        settle(fd, buffer);
    }

    // Gives back the part of its booking the buffer no longer needs: past its growth, what the
    // kernel holds beyond the own size. Whether it still holds some.
    bool settle(int fd, Buffer& buffer) {
        if (buffer.booked == 0) return false;
        const std::size_t held = unsent(fd);
        const std::size_t needed = std::max(buffer.size - own_, held - std::min(held, own_));
        if (needed < buffer.booked) {
            grown_ -= buffer.booked - needed;
            buffer.booked = needed;
        }
        return buffer.booked > 0;
    }

    // Gives back all the buffer holds: the kernel let its bytes go (its connection was reset).
    void giveBack(Buffer& buffer) {
        grown_ -= buffer.booked;
        buffer.booked = 0;
    }

private:
    const std::size_t own_;
    const std::size_t growth_;
    std::atomic<std::size_t> grown_ = 0;
};

}  // namespace demoservice
