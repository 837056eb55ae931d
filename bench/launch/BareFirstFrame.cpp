// The floor of a launch: a bare program that does the work of the app's first frame with the
// libraries the app starts with (SQLite mapped, libpng, cairo, pango with fontconfig): it
// decodes the 14 bundle pictures the signed-in man's home screen loads (one of them twice, as
// the app does) and paints the 10 its first frame draws where the app paints them, and lays out and
// draws its 4 texts in their 3 fonts, on one phone screen at scale 2; then it ends. The app opens
// no message store before its first frame (the IM login comes after it), so neither does this.
// Timed as a whole process beside the app's own first frame.
//
//   drapolix_bare_first_frame RESOURCES_DIR
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

#include "bench/launch/BareFirstFrame.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: drapolix_bare_first_frame RESOURCES_DIR\n");
        return 2;
    }
    // The app's program needs SQLite, so the loader maps it before main: so here.
    if (sqlite3_libversion_number() <= 0) return 1;

    const auto pictures = bare_first_frame::loadPictures(argv[1]);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
    cairo_t* cr = cairo_create(surface);
    bare_first_frame::paint(cr, pictures);
    cairo_surface_flush(surface);
    std::printf("first frame: %d\n", cairo_image_surface_get_data(surface)[0]);
    std::fflush(stdout);
    // Ends as the app's first-frame run does, without tearing anything down.
    std::_Exit(0);
}
