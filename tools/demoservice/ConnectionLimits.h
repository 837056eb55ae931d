#pragma once

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <thread>

namespace demoservice {

// What one client may cost the service: every wait is bounded, and a slow or idle connection
// (one sending slowly, or one reading its reply slowly) holds a descriptor, never a worker.
struct ConnectionLimits {
    // From a request's first byte (a new connection's accept) to the end of its head.
    std::chrono::milliseconds headerTimeout{5000};
    // From a request's first byte to the end of its body (and the parser's last read). A reply
    // is bounded by its reader's rate instead, however long the whole of it takes.
    std::chrono::milliseconds requestTimeout{30000};
    // The longest wait for the client to send more of a body.
    std::chrono::milliseconds readTimeout{5000};
    // How long a kept-alive connection may wait for its next request.
    std::chrono::milliseconds keepAliveTimeout{5000};
    std::size_t workers = machineWorkers();
    // Open at once, capped by the descriptor limit. At the cap a new connection takes the
    // place of the one making the least progress for what it holds (an idle one first, then
    // the slowest head or body), never of one that came less than `newConnectionGrace` ago
    // and is still sending its first head, one whose body comes at `liveBodyBytesPerSecond`
    // (after `liveBodyGrace`), one whose bytes wait in its socket unread (the service is
    // behind, not the client), or one being served or answered.
    std::size_t maxConnections = 4096;
    // Whole requests waiting for a worker: as many as there may be connections, so a burst
    // within the cap waits its turn instead of being refused. A request waiting holds its head
    // and its body, within the bodies' budget below; its reply, once made, holds at most
    // pieces of the replies' budget.
    std::size_t queueLength = maxConnections;
    std::size_t maxHeadBytes = 16 * 1024;
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
    // Bodies are read before a worker sees the request: what all requests waiting for their
    // bodies or a worker may hold at once, counted as the bytes arrive. A request that would
    // pass it is answered 503.
    std::size_t maxBufferedBodyBytes = 64 * 1024 * 1024;
    // What the requests one signed-in user pays for may hold of it, and what the requests
    // naming nobody signed in may hold together; the request that would pass its share is
    // answered 503. (A client address pays for nothing, any local process may use many; it
    // only bounds its part of the nameless share, below.)
    std::size_t maxBufferedBodyBytesPerUser = 16 * 1024 * 1024;
    std::size_t maxBufferedBodyBytesAnonymous = 8 * 1024 * 1024;
    // What one request naming nobody may hold of their share: one connection cannot take the
    // share of everyone not signed in yet (a form is 64 KB at most; an upload names its user
    // in its first fields).
    std::size_t maxBufferedBodyBytesPerAnonymousRequest = 64 * 1024;
    // Kept for requests of users holding nothing else, and for those naming nobody: a user
    // whose other bodies hold bytes fills the budget only up to the rest, so a few users
    // holding their shares leave everyone else's posts answered.
    std::size_t bufferedBodyBytesForUsersHoldingNothing = 8 * 1024 * 1024;
    // What the bodies naming nobody from one client address may hold of their share (and of
    // the room for small bodies): a flood from one address leaves the others theirs.
    std::size_t maxBufferedAnonymousBytesPerAddress = 512 * 1024;
    // A body declared this long at most (a code request, a sign-in, an edit) is paid from a
    // room of its own, apart from the large bodies: however many large bodies are held, named
    // or not, a small request finds room. A user takes at most half of the room the others
    // leave in either, so the more users hold, the smaller each one's part.
    std::size_t smallBodyBytes = 4 * 1024;
    std::size_t maxBufferedSmallBodyBytes = 4 * 1024 * 1024;
    // After the grace, a body must have arrived at this average rate since its head; a slower
    // one is cut.
    std::chrono::milliseconds bodyGrace{2000};
    std::size_t minBodyBytesPerSecond = 1024;
    // A body is live (not closed for a new connection at the cap) while it has come at
    // `liveBodyBytesPerSecond` since its head, after this much time at first: an upload at a
    // fair rate is never cut for a new connection, a trickle barely above the minimum is.
    std::chrono::milliseconds liveBodyGrace{1000};
    std::size_t liveBodyBytesPerSecond = 16 * 1024;
    // How long a new connection may take for its first head before it may be closed for
    // another at the cap: a client that just came is never closed for the next one.
    std::chrono::milliseconds newConnectionGrace{1000};
    // A reply is written by the event loop as the client takes it, a bounded piece at a time.
    // Every `replyCheckInterval` the loop counts what each reader has taken (what was sent less
    // what the kernel still holds for it) against a clock running at `minReplyBytesPerSecond`:
    // the reader starts `replyGrace` ahead of it, and what it takes moves it ahead, by
    // `replyLeadBytes` at most (a receiver's buffers take bytes in at once and hold them while
    // its reader drains them, so what a steady reader takes shows in bursts). A reader that
    // falls behind the clock, having taken less than the floor rate since it was last that far
    // ahead, is reset; one at the floor rate or above never is, however long the reply takes.
    std::chrono::milliseconds replyGrace{2000};
    std::size_t replyLeadBytes = 512 * 1024;
    std::chrono::milliseconds replyCheckInterval{500};
    std::size_t minReplyBytesPerSecond = 16 * 1024;
    // The pieces of replies on their way out hold at most this much at once, in buffers of
    // `replyPieceBytes`: a reply reads its next piece, at most what its socket takes now, once
    // its reader has taken the last, and one that finds no room waits for a buffer given back.
    std::size_t maxHeldReplyBytes = 32 * 1024 * 1024;
    std::size_t replyPieceBytes = 256 * 1024;
    // What the kernel may hold of one connection's replies (its send buffer as the kernel counts
    // it), set on the listener and taken by every connection accepted from it. Left to the
    // kernel's tuning, each grew to 4 MB on loopback, outside every budget here: 300 slow
    // readers of a picture held 1 GB of the machine's TCP memory, and 1,000 took it to its
    // limit, where the kernel reset connections and new ones got no answer. A reply whose reader
    // drained the buffer whole since the socket was last full doubles it, up to
    // `maxKernelSendBytes`, while the buffers grown so hold at most `grownKernelSendBytes` more
    // than the connections' own together; the next reply of a reader still taking the last one,
    // or the reply timer once the connection idles, sets it back, and its growth goes back once
    // the kernel has let go of what was sent into it. So a slow reader holds its own buffer in
    // the kernel, and a fast one is not woken for every 64 KB it takes.
    std::size_t kernelSendBytes = 256 * 1024;
    std::size_t maxKernelSendBytes = 4 * 1024 * 1024;
    std::size_t grownKernelSendBytes = 64 * 1024 * 1024;
    std::size_t maxRequestsPerConnection = 10000;
    int backlog = 4096;

    // Two workers per core the process may run on, at least four: handlers mostly wait on the
    // store. Counted from the cores it may use, not the machine's: sixteen runnable threads on
    // two cores preempted each other mid-request, each reply waiting for others' turns.
    static std::size_t machineWorkers() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        const auto cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                               ? static_cast<std::size_t>(CPU_COUNT(&allowed))
                               : std::size_t{std::thread::hardware_concurrency()};
        return std::max<std::size_t>(4, 2 * cores);
    }
};

}  // namespace demoservice
