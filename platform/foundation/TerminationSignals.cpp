/*
 * Turns SIGINT and SIGTERM into steps on the main run loop. The constructor blocks them, opens a
 * signalfd to read them and an eventfd to wake the reader, then starts the thread in run(). The
 * first signal read is posted; the next one ends the process from the reading thread, so it works
 * even when the main loop is stuck.
 */
#include "platform/foundation/TerminationSignals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"

namespace sys {

namespace {

sigset_t signalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : TerminationSignals::kSignals) sigaddset(&set, number);
    return set;
}

// The signal's own default, at once: the process ends by it (as when nothing took it).
[[noreturn]] void endBy(int number) {
    // The reading thread inherited the blocked mask, and raise() signals the calling thread, so
    // the default action must be set and the signal unblocked first. _Exit is the fallback: 130
    // for SIGINT (2).
    std::signal(number, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, number);
    ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(number);
    std::_Exit(128 + number);
}

}  // namespace

void TerminationSignals::block() {
    const sigset_t set = signalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void TerminationSignals::unblock() {
    const sigset_t set = signalSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(std::function<void(int signal)> onSignal)
    : onSignal_(std::move(onSignal)) {
    // Blocked before the thread starts, so that it inherits the mask; an unblocked signal could
    // take its default action instead of reaching the signalfd.
    block();
    const sigset_t set = signalSet();
    signals_ = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (signals_ < 0 || stop_ < 0) {
        Log::write("signals: cannot be read; SIGINT and SIGTERM wait until the process ends");
        return;
    }
    thread_ = std::thread([this] { run(); });
}

TerminationSignals::~TerminationSignals() {
    stop();
    if (signals_ >= 0) ::close(signals_);
    if (stop_ >= 0) ::close(stop_);
}

void TerminationSignals::stop() {
    // Makes a second call harmless, as when the destructor follows an explicit stop(), and covers
    // a thread that was not started.
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(stop_, &one, sizeof one);
    thread_.join();
}

void TerminationSignals::run() {
    ::pthread_setname_np(::pthread_self(), kThreadName);
    std::array<pollfd, 2> fds{{{signals_, POLLIN, 0}, {stop_, POLLIN, 0}}};
    bool asked = false;
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the signals, so a stop wins when both are ready.
        if (fds[1].revents & POLLIN) return;
        signalfd_siginfo info{};
        // Reads until the non-blocking descriptor is empty. Two pending signals of the same number
        // merge into one and count as one request.
        while (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            const int number = static_cast<int>(info.ssi_signo);
            if (asked) endBy(number);
            asked = true;
            // The step holds its own copy of the callback, so it can run after this object is
            // gone.
            RunLoop::main().post(unbound([onSignal = onSignal_, number] { onSignal(number); }));
        }
    }
}

}  // namespace sys
