#pragma once

// The toolkit's drawing files share these helpers around cairo. Only the files that draw
// include this header; cairo stays out of every public header.

#include <cairo.h>

#include <cmath>
#include <memory>

#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Path.h"

namespace sys {

// What the renderer reaches inside a BitmapContext: its cairo context (drawing through it
// makes the context's RGBA copy stale).
struct BitmapContextAccess {
    static cairo_t* cairo(BitmapContext& context);
    // How many saved states and transparency layers are open; unwind closes them down to
    // `depth` (what a view's own drawing left open).
    static std::size_t depth(const BitmapContext& context);
    static void unwind(BitmapContext& context, std::size_t depth);
    // Counts what was painted through the context (each fill, stroke, picture, layer and each
    // reach into its cairo context).
    static std::uint64_t paintings(const BitmapContext& context);
    // A context that counts what is painted through it and paints nothing of its own: a view's
    // drawing tried out there tells whether it paints at all.
    static BitmapContext countingOnly();
};

namespace cairo {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using SharedSurface = std::shared_ptr<cairo_surface_t>;

struct ContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;

inline cairo_matrix_t toMatrix(const AffineTransform& t) {
    return {t.a, t.b, t.c, t.d, t.tx, t.ty};
}
inline AffineTransform fromMatrix(const cairo_matrix_t& m) {
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

inline void setColor(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

inline cairo_fill_rule_t fillRule(FillRule rule) {
    return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// Replaces the context's current path with `path`.
void setPath(cairo_t* cr, const Path& path);
bool pathContains(const Path& path, Point p, FillRule rule);

// Straight RGBA8 pixels as a premultiplied ARGB32 surface, and back.
SurfacePtr surfaceFromPixels(const PixelBuffer& pixels);
void copySurfaceToPixels(cairo_surface_t* surface, PixelBuffer& pixels);

// Draws `picture` (the pixels of `image`) stretched into `rect` of user space; a resizable
// image keeps its caps unstretched.
void paintImage(cairo_t* cr, cairo_surface_t* picture, const Image& image, Rect rect,
                Interpolation interpolation);

// Separable box blur of an A8 surface, three passes: close to a Gaussian. It reaches 3 x
// `radius` pixels past what was drawn.
void blurAlpha(cairo_surface_t* surface, int radius);
// The blurAlpha radius, in device pixels, of a blur of `blur` points drawn through `device`.
inline int blurPixels(double blur, const AffineTransform& device) {
    const double deviceScale = std::sqrt(std::abs(device.a * device.d - device.b * device.c));
    return static_cast<int>(std::lround(blur * deviceScale / 2));
}

}  // namespace cairo
}  // namespace sys
