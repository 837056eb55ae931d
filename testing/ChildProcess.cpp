#include "testing/ChildProcess.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing {

ChildProcess::ChildProcess(std::vector<std::string> args, bool keepInput,
                           const std::vector<int>& blockedSignals) {
    int output[2];
    int input[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0) return;
    if (keepInput && ::pipe2(input, O_CLOEXEC) != 0) {
        ::close(output[0]);
        ::close(output[1]);
        return;
    }
    // Everything the child needs is ready before the fork: after it, only exec.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int nothing = keepInput ? -1 : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Blocked in this thread across the fork, so the child has them blocked from its first
    // instruction: a signal sent as soon as the constructor returns waits for the program.
    sigset_t blocked;
    sigset_t before;
    sigemptyset(&blocked);
    for (int number : blockedSignals) sigaddset(&blocked, number);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
    pid_ = ::fork();
    if (pid_ != 0) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(keepInput ? input[0] : nothing, STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::dup2(output[1], STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (nothing >= 0) ::close(nothing);
    ::close(output[1]);
    if (keepInput) {
        ::close(input[0]);
        input_ = input[1];
    }
    if (pid_ < 0) {
        ::close(output[0]);
        closeInput();
        return;
    }
    outputPipe_ = output[0];
    ::fcntl(outputPipe_, F_SETFL, O_NONBLOCK);
    // Only this thread closes the pipe, so it never waits on a descriptor closed under it.
    reader_ = std::thread([this] {
        for (;;) {
            pollfd readable{outputPipe_, POLLIN, 0};
            if (::poll(&readable, 1, -1) < 0 && errno != EINTR) break;
            std::lock_guard lock(mutex_);
            if (!collectOutput()) break;
        }
        std::lock_guard lock(mutex_);
        ::close(outputPipe_);
        closed_ = true;
        changed_.notify_all();
    });
}

bool ChildProcess::collectOutput() const {
    char buffer[4096];
    while (!closed_) {
        const ssize_t n = ::read(outputPipe_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, static_cast<std::size_t>(n));
            changed_.notify_all();
        } else if (n == 0 || errno != EINTR) {
            // Nothing more for now, or the program closed its output.
            if (n == 0 || errno != EAGAIN) {
                closed_ = true;
                changed_.notify_all();
            }
            break;
        }
    }
    return !closed_;
}

ChildProcess::~ChildProcess() {
    closeInput();
    if (pid_ > 0 && status_ < 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (reader_.joinable()) reader_.join();
}

std::string ChildProcess::output() const {
    std::lock_guard lock(mutex_);
    collectOutput();
    return output_;
}

bool ChildProcess::waitForOutput(const std::function<bool(const std::string&)>& done,
                                 std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    bool holds = false;
    changed_.wait_for(lock, timeout, [&] {
        holds = done(output_);
        return holds || closed_;
    });
    return holds;
}

void ChildProcess::closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

void ChildProcess::signal(int number) {
    if (pid_ > 0 && status_ < 0) ::kill(pid_, number);
}

bool ChildProcess::stop() {
    if (pid_ <= 0 || status_ >= 0 || ::kill(pid_, SIGSTOP) != 0) return false;
    return waitUntilStopped();
}

bool ChildProcess::waitUntilStopped() {
    if (pid_ <= 0 || status_ >= 0) return false;
    // Leaves the event to be collected: an end meanwhile is still there for wait().
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WEXITED | WNOWAIT) != 0) {
        if (errno != EINTR) return false;
    }
    return info.si_code == CLD_STOPPED;
}

void ChildProcess::resume() {
    signal(SIGCONT);
}

int ChildProcess::wait() {
    if (pid_ <= 0) return -1;
    if (status_ < 0) {
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    if (reader_.joinable()) reader_.join();
    return status_;
}

}  // namespace testing
