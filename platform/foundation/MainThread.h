#pragma once

#include <string_view>

namespace sys {

// The main thread is the process's first: it runs RunLoop::main() (the app's `main` and every
// test's), and the views, the models and the notification centre live on it. Worker threads
// hand their results to it with RunLoop::main().post.
bool isMainThread();

// Debug and sanitizer builds check thread affinity; the others do not.
bool checksThreadAffinity();

// In a build that checks thread affinity, a call off the main thread writes "<what> off the
// main thread" to stderr and ends the process, so that a missed hop to the main run loop fails
// the test that takes that way instead of racing now and then. Elsewhere it does nothing.
void expectMainThread(std::string_view what);

}  // namespace sys
