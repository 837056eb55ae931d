#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace testing {

// A program a test runs beside itself. Its standard output and error are collected by a thread
// of their own; it dies with the thread that started it, so a crashed test leaves nothing
// behind. All members but the destructor are safe to call from any thread.
class ChildProcess {
public:
    // Starts `args` (args[0] is looked up on PATH). With `keepInput` its standard input is a
    // pipe held open until closeInput(), for programs that end at the end of their input;
    // otherwise it reads nothing. The program starts with `blockedSignals` blocked: sent at
    // once, such a signal waits until the program reads it.
    explicit ChildProcess(std::vector<std::string> args, bool keepInput = false,
                          const std::vector<int>& blockedSignals = {});
    // Kills the program if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The program's process id (its /proc/<pid>), while it runs.
    pid_t pid() const { return pid_; }
    // Everything the program has written so far, including what the collecting thread has not
    // got to yet: a line written before the program answered a request is there once the
    // answer is.
    std::string output() const;
    // Waits until `done` holds of the output so far or the program closed its output; the
    // answer of `done` then.
    bool waitForOutput(const std::function<bool(const std::string&)>& done,
                       std::chrono::milliseconds timeout);
    void closeInput();
    void signal(int number);
    // Stops the program (SIGSTOP) and returns once all of its threads have stopped (a signal
    // reaches the threads of a process one by one): true then, false when it is not running.
    bool stop();
    // Waits until the program stops (of itself or by a signal) or ends: true when it stopped,
    // all of its threads; an end is left for wait().
    bool waitUntilStopped();
    // Lets a stopped program go on (SIGCONT).
    void resume();
    // Waits for the program to end: its exit status, or 128 + the signal that ended it.
    int wait();

private:
    // Appends what the output pipe holds now; false once the program closed its output. Called
    // with `mutex_` held; the pipe itself is closed by the collecting thread only.
    bool collectOutput() const;

    pid_t pid_ = -1;
    int input_ = -1;
    int status_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    // The pipe's reading end, non-blocking.
    int outputPipe_ = -1;
    mutable std::string output_;
    mutable bool closed_ = false;
};

}  // namespace testing
