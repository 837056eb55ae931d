#pragma once

#include <csignal>
#include <functional>
#include <thread>

namespace sys {

// SIGINT and SIGTERM as requests to end, handled like any other event of the program: on the
// main run loop. block() (before any other code of the program runs, and before any thread is
// made: threads inherit it) keeps them from ending the process at once; while a TerminationSignals
// lives, a thread of its own reads them and posts `onSignal(number)` to the main run loop. A second
// signal, when the first one's ending has not finished, ends the process at once, as the signal's
// default would (for an ending that hangs). Signals that arrive once it is stopped wait, blocked,
// and go with the process.
class TerminationSignals {
public:
    // The signals it takes.
    static constexpr int kSignals[] = {SIGINT, SIGTERM};

    // Blocks them in the calling thread and every thread it makes from then on.
    static void block();
    // Their default action again in the calling thread (a program that reads them in none of
    // its ways of running): one that came while they were blocked ends the process now.
    static void unblock();

    explicit TerminationSignals(std::function<void(int signal)> onSignal);
    // stop()
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Ends the reading thread (joined before this returns); nothing is posted afterwards.
    void stop();

    // The name of the reading thread (as /proc/<pid>/task/<tid>/comm shows it).
    static constexpr const char* kThreadName = "signals";

private:
    void run();

    std::function<void(int)> onSignal_;
    int signals_ = -1;  // signalfd
    int stop_ = -1;     // eventfd
    std::thread thread_;
};

}  // namespace sys
