/*
 * Carries bytes between clients and one local server on a single thread that sleeps in poll. run
 * watches a wake-up descriptor, the listener and both ends of each pair; relay does one read,
 * records it and then passes it on. pairs_ belongs to that thread until it is joined and so needs
 * no lock, while the records and the state of a hold are shared with callers under mutex_.
 */
#include "testing/RecordingProxy.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "testing/LoopbackSocket.h"

namespace testing {

RecordingProxy::RecordingProxy(int targetPort) : targetPort_(targetPort) {
    listener_ = listenOnLoopback(8, port_);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last: run uses the listener and the wake-up descriptor from its first step.
    thread_ = std::thread([this] { run(); });
}

RecordingProxy::~RecordingProxy() {
    // poll has no time-out, so this write is what ends the thread; the descriptors are closed only
    // after the join, when nothing polls them.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    thread_.join();
    for (const Pair& pair : pairs_) {
        ::close(pair.client);
        ::close(pair.server);
    }
    ::close(listener_);
    ::close(wake_);
}

std::string RecordingProxy::fromServer() const {
    std::lock_guard lock(mutex_);
    return fromServer_;
}

std::string RecordingProxy::fromClients() const {
    std::lock_guard lock(mutex_);
    return fromClients_;
}

std::size_t RecordingProxy::piecesFromServer() const {
    std::lock_guard lock(mutex_);
    return piecesFromServer_;
}

void RecordingProxy::clear() {
    // The count of pieces and a hold asked for are not touched.
    std::lock_guard lock(mutex_);
    fromServer_.clear();
    fromClients_.clear();
}

void RecordingProxy::holdServerOnceClientSends(std::string part) {
    // Replaces a hold still waiting. Connections already held stay so, though holds() is false
    // until the new part is seen.
    std::lock_guard lock(mutex_);
    holdAfter_ = std::move(part);
    holds_ = false;
}

bool RecordingProxy::holds() const {
    std::lock_guard lock(mutex_);
    return holds_;
}

bool RecordingProxy::relay(int from, int to, std::string& record, bool pass, std::string* also) {
    char buffer[16384];
    const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    {
        std::lock_guard lock(mutex_);
        // Recorded before it is sent, so once a receiver has the bytes a test can already read
        // them here.
        record.append(buffer, static_cast<std::size_t>(got));
        // The address of the record tells the direction.
        if (&record == &fromServer_) ++piecesFromServer_;
        if (also) also->append(buffer, static_cast<std::size_t>(got));
    }
    if (!pass) return true;
    // send may take only part of the bytes, so it goes on from where it stopped. MSG_NOSIGNAL
    // turns a closed peer into an error instead of a SIGPIPE.
    for (ssize_t sent = 0; sent < got;) {
        const ssize_t now =
            ::send(to, buffer + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
        if (now <= 0) return false;
        sent += now;
    }
    return true;
}

void RecordingProxy::run() {
    for (;;) {
        std::vector<pollfd> fds{{wake_, POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Pair& pair : pairs_) {
            fds.push_back({pair.client, POLLIN, 0});
            fds.push_back({pair.server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        if (fds[0].revents) return;
        // Pairs are visited from the last, so that one closed can leave the list at once.
        for (std::size_t i = pairs_.size(); i-- > 0;) {
            // Two entries per pair follow the two fixed ones: pair 0 is at 2 and 3, pair 1 at 4
            // and 5.
            const pollfd& client = fds[2 + 2 * i];
            const pollfd& server = fds[3 + 2 * i];
            Pair& pair = pairs_[i];
            bool open = true;
            if (client.revents) {
                bool waits = false;
                {
                    std::lock_guard lock(mutex_);
                    waits = !holdAfter_.empty() && !pair.held;
                }
                // The client's bytes are gathered per connection, so a part split over two reads
                // is still found.
                open = relay(pair.client, pair.server, fromClients_, true,
                             waits ? &pair.fromClient : nullptr);
                std::lock_guard lock(mutex_);
                // Held before anything the server answers to it can come back.
                if (waits && !holdAfter_.empty() &&
                    pair.fromClient.find(holdAfter_) != std::string::npos) {
                    pair.held = true;
                    holds_ = true;
                    holdAfter_.clear();
                }
            }
            if (open && server.revents) {
                // A held pair's server is still read, so its bytes are recorded and it does not
                // stall on a full connection.
                open = relay(pair.server, pair.client, fromServer_, !pair.held);
            }
            if (!open) {
                ::close(pairs_[i].client);
                ::close(pairs_[i].server);
                pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        // New pairs join after the loop above, since fds has no entries for them until the next
        // round.
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = client >= 0 ? connectToLoopback(targetPort_) : -1;
            if (server >= 0) {
                // Each piece goes on as it came, not held for the next.
                const int on = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                pairs_.push_back({client, server});
            } else if (client >= 0) {
                ::close(client);
            }
        }
    }
}

}  // namespace testing
