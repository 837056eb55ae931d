#pragma once

// The work of the app's first frame as a bare program does it with cairo and pango: the 14
// bundle pictures the signed-in man's home screen loads (one of them twice, as the app does),
// the 11 of them it shows painted, and its 4 texts laid out and drawn in their 3 fonts, on one
// phone screen at scale 2. Shared by the headless first frame and the first frame in a window,
// so both baselines do the same work.

#include <cairo.h>
#include <pango/pangocairo.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace bare_first_frame {

// The pictures the home screen loads, in that order; the first 11 show.
constexpr std::array<const char*, 14> kPictures = {
    "bg_home_manager", "icon_home",         "icon_rank",          "icon_dressroom", "icon_message",
    "icon_manager_bg", "icon_manager_vadu", "placeHolder_header", "bg_bar_list",    "LoadingCenter",
    "LoadingCircel",   "LoadingCircel",     "icon_message_blue",  "icon_home_h"};
constexpr std::size_t kShownPictures = 11;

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
    double x = 0, y = 511;
    for (std::size_t i = 0; i < kShownPictures; ++i) {
        cairo_surface_t* picture = pictures[i];
        const double w = cairo_image_surface_get_width(picture) / 2.0;
        const double h = cairo_image_surface_get_height(picture) / 2.0;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 0.5, 0.5);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_rectangle(cr, 0, 0, w * 2, h * 2);
        cairo_fill(cr);
        cairo_restore(cr);
        x = i == 0 ? 10 : x + w + 15;
        if (i == 0) y += h;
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
