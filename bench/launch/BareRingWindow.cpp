// The floor of a window at rest with the summons button's ring turning: a bare SDL2 and cairo
// program with a window of the phone's size at two pixels a point that turns the same picture
// (the ring, 48 points, one turn in 2 seconds) in the same box (the middle of the 57-point tab
// bar at the bottom) with the mascot over it, at most 60 times a second, painting the box's
// ground, the ring and the mascot and sending the box alone, and sleeping in between. Its CPU
// time and wake-ups are measured beside the app on its home screen.
//
//   drapolix_bare_ring_window RESOURCES_DIR [SECONDS]
#include <SDL.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "bench/launch/BareRing.h"

namespace {

using namespace bare_ring;

constexpr double kTurnSeconds = 2;
constexpr Uint32 kFrameMillis = 17;

cairo_surface_t* picture(const std::string& resources, const char* name) {
    return cairo_image_surface_create_from_png((resources + "/" + name + "@2x.png").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: drapolix_bare_ring_window RESOURCES_DIR [SECONDS]\n");
        return 2;
    }
    const std::string resources = argv[1];
    const Uint32 seconds = argc > 2 ? static_cast<Uint32>(std::atoi(argv[2])) : 0;
    cairo_surface_t* bar = picture(resources, "bg_home_manager");
    cairo_surface_t* ring = picture(resources, "icon_manager_bg");
    cairo_surface_t* mascot = picture(resources, "icon_manager_vadu");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare ring window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare ring", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 640, 1136, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface->format->BytesPerPixel != 4) {
        std::fprintf(stderr, "bare ring window: no surface\n");
        return 1;
    }
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_RGB24, surface->w, surface->h,
        surface->pitch);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, 2, 2);
    // The screen once: white, the tab bar at the bottom.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    paintBar(cr, bar);
    cairo_surface_flush(target);
    SDL_UpdateWindowSurface(window);

    const SDL_Rect box = ringBox();
    const Uint32 start = SDL_GetTicks();
    Uint32 next = start;
    SDL_Event event;
    while (seconds == 0 || SDL_GetTicks() - start < seconds * 1000) {
        const Uint32 now = SDL_GetTicks();
        if (now < next) {
            if (SDL_WaitEventTimeout(&event, static_cast<int>(next - now)) &&
                event.type == SDL_QUIT)
                break;
            continue;
        }
        next = now + kFrameMillis;
        const double angle =
            2 * std::numbers::pi * std::fmod((now - start) / 1000.0, kTurnSeconds) / kTurnSeconds;
        paintRingFrame(cr, box, bar, ring, mascot, angle);
        cairo_surface_flush(target);
        SDL_UpdateWindowSurfaceRects(window, &box, 1);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(mascot);
    cairo_surface_destroy(ring);
    cairo_surface_destroy(bar);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
