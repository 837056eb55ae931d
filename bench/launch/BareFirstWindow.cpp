// The floor of a launch to the picture in a window: a bare SDL2 and cairo program that opens a
// window of the phone's size at two pixels a point, paints the app's first frame into it (the
// same work as drapolix_bare_first_frame, straight into the window's surface) and shows it, then
// sleeps on its events until it is ended (or SECONDS have passed). Timed as a whole process,
// from its start to its picture on the display, beside the app's own window.
//
//   drapolix_bare_first_window RESOURCES_DIR [SECONDS]
#include <SDL.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "bench/launch/BareFirstFrame.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: drapolix_bare_first_window RESOURCES_DIR [SECONDS]\n");
        return 2;
    }
    // The app's program needs SQLite, so the loader maps it before main: so here.
    if (sqlite3_libversion_number() <= 0) return 1;
    const Uint32 seconds = argc > 2 ? static_cast<Uint32>(std::atoi(argv[2])) : 0;

    // The window's surface as the app has it: X11 shared memory, no OpenGL behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare first window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare first window", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 640, 1136, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4) {
        std::fprintf(stderr, "bare first window: no surface\n");
        return 1;
    }
    const auto pictures = bare_first_frame::loadPictures(argv[1]);
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_RGB24, surface->w, surface->h,
        surface->pitch);
    cairo_t* cr = cairo_create(target);
    bare_first_frame::paint(cr, pictures);
    cairo_surface_flush(target);
    SDL_UpdateWindowSurface(window);

    const Uint32 start = SDL_GetTicks();
    SDL_Event event;
    while (seconds == 0 || SDL_GetTicks() - start < seconds * 1000) {
        if (SDL_WaitEventTimeout(&event, 1000) && event.type == SDL_QUIT) break;
    }
    // Ends without tearing down, as the app's window does not either before it is ended.
    std::_Exit(0);
}
