#include "tools/demoservice/PictureRenderer.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace demoservice {
namespace {

struct Kind {
    std::string_view name;
    int width;
    int height;
    bool round;
};

constexpr std::array<Kind, 4> kKinds{{
    {"avatar", 200, 200, true},
    {"photo", 300, 400, false},
    {"goods", 400, 400, false},
    {"poster", 640, 320, false},
}};

constexpr std::size_t kMaxNameLength = 64;

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// FNV-1a: a stable spread of the name over colours and positions.
std::uint32_t hashOf(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

struct Rgb {
    double r, g, b;
};

// A saturated, middle-light colour for a hue in [0, 360).
Rgb colourOfHue(double hue) {
    const double s = 0.55;
    const double l = 0.55;
    const double c = (1 - std::fabs(2 * l - 1)) * s;
    const double h = hue / 60.0;
    const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    Rgb rgb{0, 0, 0};
    if (h < 1) {
        rgb = {c, x, 0};
    } else if (h < 2) {
        rgb = {x, c, 0};
    } else if (h < 3) {
        rgb = {0, c, x};
    } else if (h < 4) {
        rgb = {0, x, c};
    } else if (h < 5) {
        rgb = {x, 0, c};
    } else {
        rgb = {c, 0, x};
    }
    const double m = l - c / 2;
    return {rgb.r + m, rgb.g + m, rgb.b + m};
}

std::string labelOf(std::string_view name) {
    const std::size_t underscore = name.rfind('_');
    std::string_view label = underscore == std::string_view::npos || underscore + 1 == name.size()
                                 ? name.substr(0, 2)
                                 : name.substr(underscore + 1, 4);
    std::string upper;
    for (const char c : label)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

void draw(cairo_t* cr, const Kind& kind, std::string_view name) {
    const std::uint32_t hash = hashOf(name);
    const double w = kind.width;
    const double h = kind.height;
    if (kind.round) {
        cairo_arc(cr, w / 2, h / 2, std::min(w, h) / 2, 0, 2 * M_PI);
        cairo_clip(cr);
    }
    const Rgb base = colourOfHue(hash % 360);
    cairo_set_source_rgb(cr, base.r, base.g, base.b);
    cairo_paint(cr);

    // Three soft circles of a neighbouring hue.
    const Rgb accent = colourOfHue((hash % 360 + 40 + (hash >> 9) % 80) % 360);
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t bits = hash >> (i * 7);
        cairo_set_source_rgba(cr, accent.r, accent.g, accent.b, 0.55);
        cairo_arc(cr, w * ((bits % 97) / 96.0), h * (((bits >> 3) % 89) / 88.0),
                  std::min(w, h) * (0.18 + (bits % 5) * 0.05), 0, 2 * M_PI);
        cairo_fill(cr);
    }

    const std::string label = labelOf(name);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, std::min(w, h) * (label.size() > 2 ? 0.24 : 0.36));
    cairo_text_extents_t extents;
    cairo_text_extents(cr, label.c_str(), &extents);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, (w - extents.width) / 2 - extents.x_bearing,
                  (h - extents.height) / 2 - extents.y_bearing);
    cairo_show_text(cr, label.c_str());
}

// cairo and fontconfig keep font caches for the process; they go at exit, so a leak checker
// sees only what the service itself lost.
void releaseFontCachesAtExit() {
    static const bool registered = [] {
        std::atexit([] {
            cairo_debug_reset_static_data();
            FcFini();
        });
        return true;
    }();
    (void)registered;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<std::string> PictureRenderer::png(std::string_view path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos || !path.ends_with(".png")) return std::nullopt;
    const std::string_view kindName = path.substr(0, slash);
    const std::string_view name = path.substr(slash + 1, path.size() - slash - 1 - 4);
    const auto kind = std::find_if(kKinds.begin(), kKinds.end(),
                                   [&](const Kind& k) { return k.name == kindName; });
    if (kind == kKinds.end() || name.empty() || name.size() > kMaxNameLength ||
        !std::all_of(name.begin(), name.end(), isNameCharacter)) {
        return std::nullopt;
    }

    releaseFontCachesAtExit();
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kind->width, kind->height),
                    &cairo_surface_destroy);
    Context cr(cairo_create(surface.get()), &cairo_destroy);
    draw(cr.get(), *kind, name);
    cairo_surface_flush(surface.get());
    std::string bytes;
    if (cairo_surface_write_to_png_stream(surface.get(), appendBytes, &bytes) !=
        CAIRO_STATUS_SUCCESS) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace demoservice
