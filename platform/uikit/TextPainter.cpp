#include "platform/uikit/TextPainter.h"

#include <pango/pangocairo.h>

#include <string>
#include <unordered_map>

#include "platform/uikit/CairoSupport.h"

namespace sys {

namespace {

constexpr std::size_t kMaxCachedLayouts = 2048;

bool isBold(const Font& font) {
    return font.bold || font.name.find("Bold") != std::string::npos;
}

}  // namespace

struct TextPainter::Impl {
    struct Shaped {
        PangoLayout* layout;
        double width;     // logical width, points
        double baseline;  // from the layout's top, points
    };
    // Ascent of the family's lines, per point of size.
    struct Metrics {
        double ascent;
    };

    PangoContext* context;
    std::unordered_map<std::string, Shaped> shaped;
    std::unordered_map<bool, Metrics> metrics;

    Impl() : context(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
        // Outlines as designed: hinting would snap glyphs and advances to whole pixels and make
        // widths depend on the scale.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_language(context, pango_language_from_string("zh-cn"));
        pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
    }

    ~Impl() {
        clear();
        g_object_unref(context);
    }

    void clear() {
        for (auto& [key, entry] : shaped) g_object_unref(entry.layout);
        shaped.clear();
    }

    static PangoFontDescription* describe(bool bold, double size, bool italic = false) {
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family_static(description, kFontFamily);
        pango_font_description_set_weight(description,
                                          bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        if (italic) pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
        pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
        return description;
    }

    const Metrics& metricsFor(bool bold) {
        if (auto it = metrics.find(bold); it != metrics.end()) return it->second;
        constexpr double kSize = 100;
        PangoFontDescription* description = describe(bold, kSize);
        PangoFontMetrics* m = pango_context_get_metrics(context, description, nullptr);
        const double ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
        pango_font_metrics_unref(m);
        pango_font_description_free(description);
        return metrics[bold] = {ascent / kSize};
    }

    const Shaped& shape(const std::string& text, const Font& font) {
        std::string key = text;
        key += '\0';
        // The size's own bytes: formatting a double every frame for every text cost more than
        // the lookup.
        key.append(reinterpret_cast<const char*>(&font.pointSize), sizeof font.pointSize);
        key += isBold(font) ? 'b' : 'r';
        if (font.italic) key += 'i';
        if (auto it = shaped.find(key); it != shaped.end()) return it->second;
        if (shaped.size() >= kMaxCachedLayouts) clear();
        PangoLayout* layout = pango_layout_new(context);
        PangoFontDescription* description = describe(isBold(font), font.pointSize, font.italic);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const Shaped entry{layout, logical.width / double(PANGO_SCALE),
                           pango_layout_get_baseline(layout) / double(PANGO_SCALE)};
        return shaped.emplace(std::move(key), entry).first->second;
    }
};

TextPainter::TextPainter() : impl_(std::make_unique<Impl>()) {}

TextPainter::~TextPainter() = default;

void TextPainter::draw(BitmapContext& context, const PlacedText& piece) {
    if (piece.text.empty() || piece.font.pointSize <= 0 || piece.color.alpha <= 0 ||
        !(piece.box.width() > 1e-6)) {
        return;
    }
    const Impl::Shaped& shaped = impl_->shape(piece.text, piece.font);
    if (shaped.width <= 0) return;
    // The line's largest font sets the baseline: the top of its lines at the top of the
    // metric's line, which is a little taller (1.2 x the size); its deepest descenders then
    // still end inside the line.
    const Impl::Metrics& metrics = impl_->metricsFor(isBold(piece.font));
    const double size = piece.lineFontSize > 0 ? piece.lineFontSize : piece.font.pointSize;
    const Rect& box = piece.box;
    const double baseline = box.y() + metrics.ascent * size;
    const double squeeze = shaped.width > box.width() ? box.width() / shaped.width : 1;
    double x = box.x();
    const double slack = box.width() - shaped.width * squeeze;
    if (piece.alignment == TextAlignment::Center) x += slack / 2;
    if (piece.alignment == TextAlignment::Right) x += slack;

    cairo_t* cr = BitmapContextAccess::cairo(context);
    cairo_save(cr);
    cairo_translate(cr, x, baseline);
    if (squeeze < 1) cairo_scale(cr, squeeze, 1);
    cairo_move_to(cr, 0, -shaped.baseline);
    cairo::setColor(cr, piece.color);
    pango_cairo_show_layout(cr, shaped.layout);
    cairo_restore(cr);
}

}  // namespace sys
