#pragma once

#include <SDL.h>

namespace sys {

// SDL2, opened on first use instead of linked: only the desktop window and the SDL audio devices
// need it, and SDL2 brings some forty libraries of its own (sound servers, codecs, X11 and
// Wayland) that a launch would otherwise map and relocate before its first frame, windowed or
// not. Each member is the SDL function of that name without its "SDL_" prefix.
class SdlLibrary {
public:
#define SYS_SDL_FUNCTIONS(X)    \
    X(CloseAudioDevice)         \
    X(CreateWindow)             \
    X(DestroyWindow)            \
    X(GetDisplayUsableBounds)   \
    X(GetError)                 \
    X(GetNumAudioDevices)       \
    X(GetWindowFlags)           \
    X(GetWindowID)              \
    X(GetWindowSurface)         \
    X(InitSubSystem)            \
    X(IsTextInputActive)        \
    X(OpenAudioDevice)          \
    X(PauseAudioDevice)         \
    X(PollEvent)                \
    X(PushEvent)                \
    X(QueueAudio)               \
    X(QuitSubSystem)            \
    X(RegisterEvents)           \
    X(SetHint)                  \
    X(SetTextInputRect)         \
    X(StartTextInput)           \
    X(StopTextInput)            \
    X(UpdateWindowSurfaceRects) \
    X(WaitEventTimeout)

#define SYS_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
    SYS_SDL_FUNCTIONS(SYS_SDL_MEMBER)
#undef SYS_SDL_MEMBER

    // The functions, or none when SDL2 is not installed or lacks one of them. Opened once; the
    // library then stays for the rest of the process.
    static const SdlLibrary* get();
};

}  // namespace sys
