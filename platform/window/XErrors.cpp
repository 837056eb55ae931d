#include "platform/window/XErrors.h"

// Alone, outside the unity batches: Xlib's macros (None, Status, Bool...) meet nothing else.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "platform/foundation/SharedLibrary.h"

namespace sys {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

// Xlib's handler is one for the whole process, and so is the one it had before ours.
ErrorHandler handlerBefore = nullptr;

int passEventsToGoneWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return handlerBefore ? handlerBefore(display, error) : 0;
}

}  // namespace

void letEventsToGoneWindowsPass() {
    static const bool installed = [] {
        // Kept loaded for good: Xlib holds a pointer to the handler.
        static SharedLibrary x11("libX11.so.6");
        ErrorHandler (*setErrorHandler)(ErrorHandler) = nullptr;
        x11.bind(setErrorHandler, "XSetErrorHandler");
        if (!x11.complete()) return false;
        handlerBefore = setErrorHandler(passEventsToGoneWindows);
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace sys
