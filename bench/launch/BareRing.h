#pragma once

// The bare programs' ring: what a plain SDL2 and cairo program paints to turn the summons
// button's ring over the man's home screen tab bar, shared by the in-process frame benchmark
// and the whole-process window at rest, so both baselines do the same work.

#include <SDL.h>
#include <cairo.h>

#include <numbers>

namespace bare_ring {

// Where the man's home puts the button: in the middle of its 57-point tab bar at the bottom.
constexpr double kBarHeight = 57;
constexpr double kRingX = 160, kRingY = 568 - kBarHeight / 2, kRingSide = 48, kMascotSide = 37;

// `picture` scaled to `side` points with its middle at (x, y), turned by `angle`.
inline void paintTurned(cairo_t* cr, cairo_surface_t* picture, double x, double y, double side,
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

// The tab bar's picture stretched over the bottom 57 points of the 320-point-wide screen.
inline void paintBar(cairo_t* cr, cairo_surface_t* bar) {
    cairo_save(cr);
    cairo_translate(cr, 0, 568 - kBarHeight);
    cairo_scale(cr, 320.0 / cairo_image_surface_get_width(bar),
                kBarHeight / cairo_image_surface_get_height(bar));
    cairo_set_source_surface(cr, bar, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The box the turning ring can reach, in whole pixels (two a point) and one around.
inline SDL_Rect ringBox() {
    const double reach = kRingSide * std::numbers::sqrt2 / 2 + 0.5;
    return {static_cast<int>((kRingX - reach) * 2), static_cast<int>((kRingY - reach) * 2),
            static_cast<int>(reach * 4), static_cast<int>(reach * 4)};
}

// One frame inside `box` (cairo scaled to points): its white ground, the bar, the ring turned
// by `angle` and the mascot in its circle over it.
inline void paintRingFrame(cairo_t* cr, const SDL_Rect& box, cairo_surface_t* bar,
                           cairo_surface_t* ring, cairo_surface_t* mascot, double angle) {
    cairo_save(cr);
    cairo_rectangle(cr, box.x / 2.0, box.y / 2.0, box.w / 2.0, box.h / 2.0);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    paintBar(cr, bar);
    paintTurned(cr, ring, kRingX, kRingY, kRingSide, angle);
    cairo_arc(cr, kRingX, kRingY, kMascotSide / 2, 0, 2 * std::numbers::pi);
    cairo_clip(cr);
    paintTurned(cr, mascot, kRingX, kRingY, kMascotSide, 0);
    cairo_restore(cr);
}

}  // namespace bare_ring
