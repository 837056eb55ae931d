#include "platform/media/SdlLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace sys {

namespace {

std::optional<SdlLibrary> open() {
    void* handle = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    SdlLibrary library;
    bool complete = true;
#define SYS_SDL_RESOLVE(name)                                                               \
    library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, "SDL_" #name)); \
    complete = complete && library.name != nullptr;
    SYS_SDL_FUNCTIONS(SYS_SDL_RESOLVE)
#undef SYS_SDL_RESOLVE
    if (!complete) return std::nullopt;
    return library;
}

}  // namespace

const SdlLibrary* SdlLibrary::get() {
    static const std::optional<SdlLibrary> library = open();
    return library ? &*library : nullptr;
}

}  // namespace sys
