/*
 * Asks a local XMPP server, in one short TCP exchange, whether it offers a login mechanism right
 * now. The entry function fixes a single deadline, then connects, sends a stream header and
 * collects the answer, in that order. The helpers share that deadline and do their waiting in
 * poll, so time spent in one step is taken from the next. A failure or timeout at any step makes
 * the answer false.
 */
#include "platform/foundation/XmppLoginProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace sys {
namespace {

using Clock = std::chrono::steady_clock;

class Socket {
public:
    // Non-blocking, so that connect, send and recv return at once and the waiting happens in poll,
    // where the deadline applies. A failed creation leaves a negative value, which the destructor
    // skips.
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    const int fd_;
};

// Waits until `fd` is ready for `events` or the deadline passed.
bool readyBy(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Computed anew on each turn, so a poll interrupted by a signal resumes with only the time
        // left. The cast truncates: 0.9 ms left becomes 0 and counts as expired.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        // Error and hang-up events count as ready too; the caller's next socket call reports them.
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

bool connectedBy(int fd, int port, Clock::time_point deadline) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    // The socket turns writable when the attempt ends, whether it succeeded or failed, so SO_ERROR
    // has to decide.
    if (errno != EINPROGRESS || !readyBy(fd, POLLOUT, deadline)) return false;
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool sentBy(int fd, const std::string& text, Clock::time_point deadline) {
    std::size_t done = 0;
    while (done < text.size()) {
        if (!readyBy(fd, POLLOUT, deadline)) return false;
        // May take only part of the text, hence the running offset. MSG_NOSIGNAL turns a closed
        // peer into an error instead of a SIGPIPE.
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    return true;
}

// What the server says up to the end of its stream features ("" when it ends or stalls first).
std::string featuresBy(int fd, Clock::time_point deadline) {
    constexpr std::size_t kMostFeatures = 64 * 1024;
    std::string said;
    char buffer[4096];
    // Searches the whole text after each read, because the end tag may be split between two reads.
    while (said.find("</stream:features>") == std::string::npos) {
        // The size is checked before reading, so the text can reach 65536 + 4096 = 69632 bytes at
        // most.
        if (said.size() > kMostFeatures || !readyBy(fd, POLLIN, deadline)) return {};
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return {};
        if (n > 0) said.append(buffer, static_cast<std::size_t>(n));
    }
    return said;
}

}  // namespace

bool offersLogins(int port, const std::string& domain, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    const Socket socket;
    if (socket.fd() < 0 || !connectedBy(socket.fd(), port, deadline)) return false;
    const std::string header = "<?xml version='1.0'?><stream:stream to='" + domain +
                               "' xmlns='jabber:client' xmlns:stream="
                               "'http://etherx.jabber.org/streams' version='1.0'>";
    if (!sentBy(socket.fd(), header, deadline)) return false;
    const std::string features = featuresBy(socket.fd(), deadline);
    return features.find("<mechanism>") != std::string::npos;
}

}  // namespace sys
