/*
 * Opens a library with dlopen, looks functions up in it and remembers the first failure, which
 * require() logs before aborting.
 */
#include "platform/foundation/SharedLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/foundation/Log.h"

namespace sys {

namespace {

std::string loaderError() {
    const char* error = ::dlerror();
    return error ? error : "unknown error";
}

}  // namespace

SharedLibrary::SharedLibrary(const char* soname)
    : handle_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) error_ = loaderError();
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    void* found = ::dlsym(handle_, name);
    // dlerror() gives a message once and clears it, so it is read right after the failure; the
    // first reason is kept.
    if (!found && error_.empty()) error_ = loaderError();
    return found;
}

void SharedLibrary::require() const {
    if (complete()) return;
    Log::write("cannot load a library the program needs: " + error_);
    std::abort();
}

}  // namespace sys
