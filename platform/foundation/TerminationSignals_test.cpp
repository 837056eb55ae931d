#include "platform/foundation/TerminationSignals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/foundation/RunLoop.h"

namespace {

// Runs `body` in a child process of its own (a signal sent to it reaches no test thread);
// answers how the child ended: its status, or 128 + the signal that ended it.
template <class Body>
int inChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

TEST(TerminationSignalsTest, ASignalIsHandledOnTheMainRunLoop) {
    for (int number : {SIGINT, SIGTERM}) {
        const int status = inChild([number] {
            sys::TerminationSignals::block();
            int handled = 0;
            sys::TerminationSignals signals([&](int n) { handled = n; });
            ::kill(::getpid(), number);
            // Nothing happens but on the loop.
            if (!sys::RunLoop::main().runUntil([&] { return handled != 0; }, 10)) std::_Exit(3);
            if (handled != number) std::_Exit(4);
            signals.stop();
            // Once stopped, a signal waits, blocked, and goes with the process.
            ::kill(::getpid(), number);
            sys::RunLoop::main().runUntilIdle();
            std::_Exit(handled == number ? 0 : 5);
        });
        EXPECT_EQ(status, 0) << "signal " << number;
    }
}

TEST(TerminationSignalsTest, ASignalThatArrivedBeforeTheReaderStartedIsHandled) {
    const int status = inChild([] {
        sys::TerminationSignals::block();
        ::kill(::getpid(), SIGTERM);  // pending: the process has not ended
        int handled = 0;
        sys::TerminationSignals signals([&](int n) { handled = n; });
        std::_Exit(sys::RunLoop::main().runUntil([&] { return handled == SIGTERM; }, 10) ? 0 : 3);
    });
    EXPECT_EQ(status, 0);
}

TEST(TerminationSignalsTest, ASecondSignalEndsTheProcessAtOnce) {
    const int status = inChild([] {
        sys::TerminationSignals::block();
        sys::TerminationSignals signals([](int) {});
        ::kill(::getpid(), SIGTERM);  // the first one read is posted: the loop never runs it
        ::kill(::getpid(), SIGINT);
        ::pause();
        std::_Exit(3);
    });
    // Both may wait when the reader looks; the one it reads second ends the process.
    EXPECT_TRUE(status == 128 + SIGINT || status == 128 + SIGTERM) << status;
}

}  // namespace
