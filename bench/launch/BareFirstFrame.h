#pragma once

// The work of the app's first frame as a bare program does it with cairo and pango: the 14
// bundle pictures the signed-in man's home screen loads (one of them twice, as the app does),
// the 10 of them its first frame draws painted where the app paints them (9 on the screen, the
// side menu's header beside it), and its 4 texts laid out and drawn in their 3 fonts, on one
// phone screen at scale 2. Shared by the headless first frame and the first frame in a window,
// so both baselines do the same work.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace bare_first_frame {

// The pictures the home screen loads, in that order.
constexpr std::array<const char*, 14> kPictures = {
    "bg_home_manager", "icon_home",         "icon_rank",          "icon_dressroom", "icon_message",
    "icon_manager_bg", "icon_manager_vadu", "placeHolder_header", "bg_bar_list",    "LoadingCenter",
    "LoadingCircel",   "LoadingCircel",     "icon_message_blue",  "icon_home_h"};

// A picture of kPictures as the first frame paints it: its box in points, turned about its
// centre by `turn` radians (the list's spinner and the ring of the tab bar's middle button have
// begun to turn).
struct Shown {
    std::size_t picture;
    double x, y, width, height;
    double turn;
};
// In the app's order: the list's spinner, the bar's menu button, the side menu's header (left
// of the screen while the menu is closed), the tab bar, its four icons, its middle button.
constexpr std::array<Shown, 10> kShown = {{{10, 150, 308, 20, 20, 0.02},
                                           {8, 8, 30, 24, 24, 0},
                                           {7, -300, 40, 70, 70, 0},
                                           {0, 0, 511, 320, 57, 0},
                                           {13, 9, 523, 45, 45, 0},
                                           {2, 68, 523, 45, 45, 0},
                                           {3, 210, 523, 45, 45, 0},
                                           {4, 266, 523, 45, 45, 0},
                                           {5, 136, 515.5, 48, 48, 0.02},
                                           {6, 141.5, 521, 37, 37, 0}}};

struct Text {
    const char* text;
    double size;
    bool bold;
    double x, y;
};
constexpr std::array<Text, 4> kTexts = {{{"最新", 14, false, 115, 34},
                                         {"drapolix", 14, false, 178, 34},
                                         {"退出登录", 18, false, -200, 500},
                                         {"04:21", 12, true, 145, 3}}};

inline std::vector<cairo_surface_t*> loadPictures(const std::string& resources) {
    std::vector<cairo_surface_t*> pictures;
    for (const char* name : kPictures) {
        const std::string path = resources + "/" + name + "@2x.png";
        pictures.push_back(cairo_image_surface_create_from_png(path.c_str()));
    }
    return pictures;
}

// The screen painted through `cr`, whose surface has the phone's 640 x 1136 pixels.
inline void paint(cairo_t* cr, const std::vector<cairo_surface_t*>& pictures) {
    cairo_scale(cr, 2, 2);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const Shown& shown : kShown) {
        cairo_surface_t* picture = pictures[shown.picture];
        const double pixelsWide = cairo_image_surface_get_width(picture);
        const double pixelsHigh = cairo_image_surface_get_height(picture);
        cairo_save(cr);
        cairo_translate(cr, shown.x + shown.width / 2, shown.y + shown.height / 2);
        cairo_rotate(cr, shown.turn);
        cairo_translate(cr, -shown.width / 2, -shown.height / 2);
        cairo_scale(cr, shown.width / pixelsWide, shown.height / pixelsHigh);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // Text as the app sets it: its family, outlines without hinting, Chinese as the language.
    PangoContext* context = pango_cairo_create_context(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    pango_context_set_language(context, pango_language_from_string("zh-cn"));
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const Text& text : kTexts) {
        PangoLayout* layout = pango_layout_new(context);
        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family_static(font, "WenQuanYi Micro Hei");
        pango_font_description_set_weight(font,
                                          text.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_absolute_size(font, text.size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, text.text, -1);
        cairo_move_to(cr, text.x, text.y);
        pango_cairo_show_layout(cr, layout);
    }
}

}  // namespace bare_first_frame
