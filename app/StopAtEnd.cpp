// Loaded into the app by the exit test (LD_PRELOAD), never linked into it: once main has
// returned, before anything of the process's end runs (the statics' destructors, the exit
// handlers), the process stops itself (SIGSTOP). The test then reads its task list from outside
// and lets it go on (SIGCONT): the threads it finds are those that ran when main returned.
//
// An exit with a status other than 0 before main has returned (a library ending the process
// on its own) writes where it was called from, so that the test can say why a run failed.
//
// DRAPOLIX_EXIT_LEAVE_THREAD=1 starts a thread of its own once main has returned, unseen by the
// app's own look at its threads, to show that the test's look finds it.

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

using Main = int (*)(int, char**, char**);
using Start = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);

Main appMain = nullptr;
// The test that started the app: the process stops only while that test is there to let it go.
pid_t test = 0;

bool mainReturned = false;

void tellWhereTheExitCameFrom(const char* how, int status) {
    if (status == 0 || mainReturned) return;
    char line[96];
    const int length = ::snprintf(line, sizeof line, "%s(%d) before main returned, called from:\n",
                                  how, status);
    if (length > 0) (void)!::write(STDERR_FILENO, line, static_cast<size_t>(length));
    void* frames[48];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 48), STDERR_FILENO);
}

void* waitForever(void*) {
    for (;;) ::pause();
}

int mainThenStop(int argc, char** argv, char** env) {
    const int status = appMain(argc, argv, env);
    mainReturned = true;
    const char* leave = ::getenv("DRAPOLIX_EXIT_LEAVE_THREAD");
    if (leave && ::strcmp(leave, "1") == 0) {
        pthread_t left;
        if (::pthread_create(&left, nullptr, waitForever, nullptr) == 0) {
            ::pthread_setname_np(left, "left-at-exit");
        }
    }
    // Should the test be gone, nobody would ever let the app go on: it ends as it would alone.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == test) ::raise(SIGSTOP);
    return status;
}

}  // namespace

extern "C" int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                                 void (*rtldFini)(), void* stackEnd) {
    // The app's own children (if any) run without it.
    ::unsetenv("LD_PRELOAD");
    appMain = main;
    test = ::getppid();
    const auto start = reinterpret_cast<Start>(::dlsym(RTLD_NEXT, "__libc_start_main"));
    return start(mainThenStop, argc, argv, init, fini, rtldFini, stackEnd);
}

extern "C" void exit(int status) noexcept {
    tellWhereTheExitCameFrom("exit", status);
    const auto next = reinterpret_cast<void (*)(int)>(::dlsym(RTLD_NEXT, "exit"));
    next(status);
    __builtin_unreachable();
}

extern "C" void _exit(int status) {
    tellWhereTheExitCameFrom("_exit", status);
    const auto next = reinterpret_cast<void (*)(int)>(::dlsym(RTLD_NEXT, "_exit"));
    next(status);
    __builtin_unreachable();
}
