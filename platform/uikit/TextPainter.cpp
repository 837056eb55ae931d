#include "platform/uikit/TextPainter.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/uikit/CairoSupport.h"

namespace sys {

namespace {

constexpr std::size_t kMaxCachedLayouts = 2048;

bool isBold(const Font& font) {
    return font.bold || font.name.find("Bold") != std::string::npos;
}

// Puts the layout's glyphs on `cr` with their baseline's left end at `origin` of user space.
void showAt(cairo_t* cr, Point origin, double squeeze, PangoLayout* layout, double baseline) {
    cairo_translate(cr, origin.x, origin.y);
    if (squeeze < 1) cairo_scale(cr, squeeze, 1);
    cairo_move_to(cr, 0, -baseline);
    pango_cairo_show_layout(cr, layout);
}

// The glyphs' coverage drawn into a mask of device pixels around their ink, blurred, and
// painted in the shadow's colour at its offset.
void paintShadow(cairo_t* cr, const cairo_matrix_t& placement, Point origin, double squeeze,
                 PangoLayout* layout, double baseline, const TextShadow& shadow) {
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    if (ink.width <= 0 || ink.height <= 0) return;
    const Point at{origin.x + shadow.offset.width, origin.y + shadow.offset.height};
    const Rect inked{at.x + ink.x / double(PANGO_SCALE) * squeeze,
                     at.y - baseline + ink.y / double(PANGO_SCALE),
                     ink.width / double(PANGO_SCALE) * squeeze, ink.height / double(PANGO_SCALE)};
    const AffineTransform device = cairo::fromMatrix(placement);
    const int blur = cairo::blurPixels(shadow.blurRadius, device);
    const Rect box = device.apply(inked).insetBy(-3.0 * blur - 1, -3.0 * blur - 1);
    const double x0 = std::floor(box.x()), y0 = std::floor(box.y());
    const int width = static_cast<int>(std::ceil(box.maxX()) - x0);
    const int height = static_cast<int>(std::ceil(box.maxY()) - y0);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return;
    const cairo::SurfacePtr mask{cairo_image_surface_create(CAIRO_FORMAT_A8, width, height)};
    {
        const cairo::ContextPtr maskContext{cairo_create(mask.get())};
        cairo_matrix_t m = placement;
        m.x0 -= x0;
        m.y0 -= y0;
        cairo_set_matrix(maskContext.get(), &m);
        showAt(maskContext.get(), at, squeeze, layout, baseline);
    }
    cairo::blurAlpha(mask.get(), blur);
    cairo_identity_matrix(cr);
    cairo::setColor(cr, shadow.color);
    cairo_mask_surface(cr, mask.get(), x0, y0);
    cairo_set_matrix(cr, &placement);
}

}  // namespace

// What a shaped text is kept under: the text and the font's size and style.
struct ShapeKey {
    std::string_view text;
    double size;
    char style;  // 'r', 'b', 'i' or 'j' (bold italic)
    friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

struct StoredShapeKey {
    std::string text;
    double size;
    char style;
    operator ShapeKey() const { return {text, size, style}; }
};

// Looks shapes up by a key that refers to the piece's text: no string is made per piece.
struct ShapeKeyHash {
    using is_transparent = void;
    std::size_t operator()(const ShapeKey& key) const {
        std::size_t h = std::hash<std::string_view>{}(key.text);
        h ^= std::hash<double>{}(key.size) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h * 31 + static_cast<unsigned char>(key.style);
    }
    std::size_t operator()(const StoredShapeKey& key) const { return (*this)(ShapeKey(key)); }
};

struct ShapeKeyEqual {
    using is_transparent = void;
    bool operator()(const ShapeKey& a, const ShapeKey& b) const { return a == b; }
    bool operator()(const StoredShapeKey& a, const ShapeKey& b) const { return ShapeKey(a) == b; }
    bool operator()(const ShapeKey& a, const StoredShapeKey& b) const { return a == ShapeKey(b); }
    bool operator()(const StoredShapeKey& a, const StoredShapeKey& b) const {
        return ShapeKey(a) == ShapeKey(b);
    }
};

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
    std::unordered_map<StoredShapeKey, Shaped, ShapeKeyHash, ShapeKeyEqual> shaped;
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

    // The family's first font's own ascent: pango's metrics would give the same, after shaping
    // a sample text of the language for widths that are not used here.
    const Metrics& metricsFor(bool bold) {
        if (auto it = metrics.find(bold); it != metrics.end()) return it->second;
        constexpr double kSize = 100;
        PangoFontDescription* description = describe(bold, kSize);
        PangoFont* font = pango_context_load_font(context, description);
        pango_font_description_free(description);
        cairo_font_extents_t extents{};
        if (font) {
            cairo_scaled_font_extents(pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font)),
                                      &extents);
            g_object_unref(font);
        }
        return metrics[bold] = {extents.ascent / kSize};
    }

    const Shaped& shape(const std::string& text, const Font& font) {
        const bool bold = isBold(font);
        const char style = font.italic ? (bold ? 'j' : 'i') : (bold ? 'b' : 'r');
        const ShapeKey key{text, font.pointSize, style};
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
        return shaped.emplace(StoredShapeKey{text, font.pointSize, style}, entry).first->second;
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

    // Only the transform changes for the text, so only the transform is put back (a whole
    // saved state per piece cost more than the lookup of its shape).
    cairo_t* cr = BitmapContextAccess::cairo(context);
    cairo_matrix_t placement;
    cairo_get_matrix(cr, &placement);
    if (piece.shadow) {
        paintShadow(cr, placement, {x, baseline}, squeeze, shaped.layout, shaped.baseline,
                    *piece.shadow);
    }
    cairo::setColor(cr, piece.color);
    showAt(cr, {x, baseline}, squeeze, shaped.layout, shaped.baseline);
    cairo_set_matrix(cr, &placement);
}

}  // namespace sys
