/*
 * Opens SDL2 and binds its functions on the first get(), then gives every caller that same table,
 * or null if the library could not be bound completely.
 */
#include "platform/media/SdlLibrary.h"

#include <optional>

#include "platform/foundation/SharedLibrary.h"

namespace sys {

namespace {

std::optional<SdlLibrary> open() {
    SharedLibrary library(SYS_SDL2_LIBRARY);
    SdlLibrary sdl;
#define SYS_SDL_BIND(name) library.bind(sdl.name, "SDL_" #name);
    SYS_SDL_FUNCTIONS(SYS_SDL_BIND)
#undef SYS_SDL_BIND
    if (!library.complete()) return std::nullopt;
    return sdl;
}

}  // namespace

const SdlLibrary* SdlLibrary::get() {
    static const std::optional<SdlLibrary> library = open();
    return library ? &*library : nullptr;
}

}  // namespace sys
