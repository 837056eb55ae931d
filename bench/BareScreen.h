// What a program without the toolkit does to draw one phone screen with cairo and pango: a
// canvas at scale 2, text shaped once per distinct string and kept (as any program drawing the
// same screen every frame would), pictures kept as cairo surfaces. The baselines of the drawing
// benchmarks draw their screens with it.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace barescreen {

// The navigation bar as the toolkit shows it with nothing under it but the screen's black: its
// translucent white (247/255 at 0.96) over black, and its hairline (black at 0.3) over that.
constexpr double kBarGrey = 247 / 255.0 * 0.96;
constexpr double kHairlineGrey = kBarGrey * 0.7;

class Canvas {
public:
    static constexpr double kScale = 2;

    Canvas(double width, double height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width * kScale),
                                              static_cast<int>(height * kScale))),
          cr_(cairo_create(surface_)),
          context_(newContext()) {
        cairo_scale(cr_, kScale, kScale);
    }
    ~Canvas() {
        dropText();
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return cr_; }

    // Forgets every text shaped and the text context, as a program's first frame starts on the
    // same canvas: the next texts are shaped afresh.
    void forgetText() {
        dropText();
        context_ = newContext();
    }

    void clear(double r, double g, double b) {
        cairo_set_source_rgb(cr_, r, g, b);
        cairo_paint(cr_);
    }
    void fill(double x, double y, double w, double h, double r, double g, double b) {
        cairo_set_source_rgb(cr_, r, g, b);
        cairo_rectangle(cr_, x, y, w, h);
        cairo_fill(cr_);
    }
    // Text with its top-left corner at (x, y).
    void text(const std::string& text, double size, bool bold, double x, double y, double grey) {
        PangoLayout* layout = layoutFor(text, size, bold);
        cairo_set_source_rgb(cr_, grey, grey, grey);
        cairo_move_to(cr_, x, y);
        pango_cairo_show_layout(cr_, layout);
    }
    // A picture in a circle of the box, with an optional ring around it.
    void circlePicture(cairo_surface_t* picture, double x, double y, double side,
                       double ringWidth) {
        const double radius = side / 2;
        cairo_save(cr_);
        cairo_arc(cr_, x + radius, y + radius, radius, 0, 2 * M_PI);
        cairo_clip(cr_);
        cairo_translate(cr_, x, y);
        const double pixels = cairo_image_surface_get_width(picture);
        cairo_scale(cr_, side / pixels, side / pixels);
        cairo_set_source_surface(cr_, picture, 0, 0);
        cairo_paint(cr_);
        cairo_restore(cr_);
        if (ringWidth > 0) {
            cairo_set_source_rgb(cr_, 1, 1, 1);
            cairo_set_line_width(cr_, ringWidth);
            cairo_arc(cr_, x + radius, y + radius, radius - ringWidth / 2, 0, 2 * M_PI);
            cairo_stroke(cr_);
        }
    }
    // The disclosure chevron of a row, as the toolkit draws it: two strokes meeting at (x, y),
    // round at the ends and where they meet.
    void chevron(double x, double y) {
        cairo_set_source_rgb(cr_, 199 / 255.0, 199 / 255.0, 204 / 255.0);
        cairo_set_line_width(cr_, 2);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr_, x - 5, y - 6.5);
        cairo_line_to(cr_, x, y);
        cairo_line_to(cr_, x - 5, y + 6.5);
        cairo_stroke(cr_);
    }
    // The pixels finished, as a frame handed on would be.
    const unsigned char* finish() {
        cairo_surface_flush(surface_);
        return cairo_image_surface_get_data(surface_);
    }

private:
    static PangoContext* newContext() {
        PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_context_set_language(context, pango_language_from_string("zh-cn"));
        return context;
    }
    void dropText() {
        for (auto& [key, layout] : layouts_) g_object_unref(layout);
        layouts_.clear();
        g_object_unref(context_);
        context_ = nullptr;
    }

    PangoLayout* layoutFor(const std::string& text, double size, bool bold) {
        const auto key = std::make_tuple(text, size, bold);
        if (const auto it = layouts_.find(key); it != layouts_.end()) return it->second;
        PangoLayout* layout = pango_layout_new(context_);
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family_static(description, "WenQuanYi Micro Hei");
        pango_font_description_set_weight(description,
                                          bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        layouts_.emplace(key, layout);
        return layout;
    }

    cairo_surface_t* surface_;
    cairo_t* cr_;
    PangoContext* context_;
    std::map<std::tuple<std::string, double, bool>, PangoLayout*> layouts_;
};

// An 80 x 80-pixel picture of one colour or a gradient, as a cairo surface.
inline cairo_surface_t* picture(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                bool gradient) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 80);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < 80; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < 80; ++x) {
            const std::uint32_t r = gradient ? static_cast<std::uint8_t>(red + x * 2) : red;
            const std::uint32_t g = gradient ? static_cast<std::uint8_t>(y * 3) : green;
            row[x] = 0xff000000u | (r << 16) | (g << 8) | blue;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace barescreen
