// The program a person starts (drapolix): it blocks SIGINT and SIGTERM before anything else of
// the process runs, then becomes the app itself (drapolix-app beside it), which keeps them
// blocked (a blocked signal stays blocked, and one that came stays pending, across exec).
//
// The app is a dynamic program: before the first instruction of its own, the dynamic loader
// maps and relocates its libraries, milliseconds on an idle machine and far longer on a busy
// one, and a signal sent meanwhile ended it by the signal's default action, before anything
// could block it. This program is static: no loader runs before it, and its first act is the
// block. Built without the sanitizers, which need the loader.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Runs before any other code of this program, glibc's start-up aside.
void blockTerminationSignals(int, char**, char**) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, nullptr);
}
[[gnu::used, gnu::section(".preinit_array")]] constexpr void (*kBlockTerminationSignals)(
    int, char**, char**) = blockTerminationSignals;

// The app's path: drapolix-app in this program's own folder.
bool appPath(char (&path)[PATH_MAX]) {
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    char* folder = std::strrchr(path, '/');
    constexpr const char kApp[] = "/drapolix-app";
    if (!folder || static_cast<std::size_t>(folder - path) + sizeof kApp > sizeof path) {
        return false;
    }
    std::memcpy(folder, kApp, sizeof kApp);
    return true;
}

}  // namespace

int main(int, char** argv) {
    char path[PATH_MAX];
    if (!appPath(path)) {
        std::fprintf(stderr, "drapolix: cannot find the app beside %s\n", argv[0]);
        return 127;
    }
    // The same arguments, the same environment, the same process.
    ::execv(path, argv);
    std::fprintf(stderr, "drapolix: cannot start %s: %s\n", path, std::strerror(errno));
    return 127;
}
