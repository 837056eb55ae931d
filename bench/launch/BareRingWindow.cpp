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

namespace {

constexpr double kBarHeight = 57;
constexpr double kRingX = 160, kRingY = 568 - kBarHeight / 2, kRingSide = 48, kMascotSide = 37;
constexpr double kTurnSeconds = 2;
constexpr Uint32 kFrameMillis = 17;

cairo_surface_t* picture(const std::string& resources, const char* name) {
    return cairo_image_surface_create_from_png((resources + "/" + name + "@2x.png").c_str());
}

// `picture` scaled to `side` points with its middle at (x, y), turned by `angle`.
void paintTurned(cairo_t* cr, cairo_surface_t* picture, double x, double y, double side,
                 double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    const double pixels = cairo_image_surface_get_width(picture);
    cairo_scale(cr, side / pixels, side / pixels);
    cairo_set_source_surface(cr, picture, -pixels / 2,
                             -cairo_image_surface_get_height(picture) / 2.0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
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
    const auto paintBar = [&] {
        cairo_save(cr);
        cairo_translate(cr, 0, 568 - kBarHeight);
        cairo_scale(cr, 320.0 / cairo_image_surface_get_width(bar),
                    kBarHeight / cairo_image_surface_get_height(bar));
        cairo_set_source_surface(cr, bar, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    };
    paintBar();
    cairo_surface_flush(target);
    SDL_UpdateWindowSurface(window);

    // The box the turning ring can reach, in whole pixels and one around.
    const double reach = kRingSide * std::numbers::sqrt2 / 2 + 0.5;
    const SDL_Rect box{static_cast<int>((kRingX - reach) * 2),
                       static_cast<int>((kRingY - reach) * 2), static_cast<int>(reach * 4),
                       static_cast<int>(reach * 4)};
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
        cairo_save(cr);
        cairo_rectangle(cr, box.x / 2.0, box.y / 2.0, box.w / 2.0, box.h / 2.0);
        cairo_clip(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        paintBar();
        paintTurned(cr, ring, kRingX, kRingY, kRingSide, angle);
        cairo_arc(cr, kRingX, kRingY, kMascotSide / 2, 0, 2 * std::numbers::pi);
        cairo_clip(cr);
        paintTurned(cr, mascot, kRingX, kRingY, kMascotSide, 0);
        cairo_restore(cr);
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
