/*
 * Tells the process's first thread by its kernel thread id, which equals the process id, and ends
 * checked builds that run main-thread work elsewhere.
 */
#include "platform/foundation/MainThread.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Clang names its sanitizers by feature, GCC by macro.
#if defined(__SANITIZE_ADDRESS__)
#define DRAPOLIX_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAPOLIX_SANITIZED_BUILD 1
#endif
#endif

namespace sys {

bool isMainThread() {
    return ::gettid() == ::getpid();
}

bool checksThreadAffinity() {
#if !defined(NDEBUG) || defined(DRAPOLIX_SANITIZED_BUILD)
    return true;
#else
    return false;
#endif
}

void expectMainThread(std::string_view what) {
    if (!checksThreadAffinity() || isMainThread()) return;
    // The precision bounds the print, since a string_view need not end in a null character.
    std::fprintf(stderr, "%.*s off the main thread\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace sys
