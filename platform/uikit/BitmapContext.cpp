/*
 * Draws paths and images onto a cairo image surface in points, with the pixel scale set as the
 * base transform. Painting calls pass through one function that marks the RGBA copy as stale,
 * counts the painting and applies the mask clip. Saved states and transparency layers share one
 * stack, so they must be closed in the reverse order of opening. The RGBA copy is rebuilt only
 * when it is read after drawing.
 */
#include "platform/uikit/BitmapContext.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/uikit/CairoSupport.h"

namespace sys {

struct BitmapContext::Canvas {
    // What saveState and beginTransparencyLayer pushed, innermost last.
    enum class Entry { State, Layer };

    cairo::SurfacePtr surface;
    cairo::ContextPtr cr;
    std::vector<Entry> stack;
    // One entry for each open layer, whereas savedMasks has one for each entry of the stack,
    // whatever its kind.
    std::vector<double> layerAlphas;
    // The mask clip in device pixels (A8), shared by the saved states that had it.
    cairo::SharedSurface mask;
    std::vector<cairo::SharedSurface> savedMasks;
    // The straight RGBA copy, rebuilt when drawing has happened since.
    PixelBuffer pixels;
    bool pixelsStale = true;
    std::uint64_t paintings = 0;
    // Counts paintings without painting them (BitmapContextAccess::countingOnly).
    bool countsOnly = false;
    // Pictures drawn with drawImage, converted once per image (by its identity) for the views
    // that draw the same picture every frame; emptied when they hold too many pixels.
    std::unordered_map<std::uint64_t, cairo::SurfacePtr> pictures;
    std::int64_t picturePixels = 0;
    static constexpr std::int64_t kMaxPicturePixels = std::int64_t{4} << 20;

    // The returned surface belongs to the map and lives until the map is next emptied, so it is
    // for immediate use only.
    cairo_surface_t* pictureFor(const Image& image) {
        if (const auto it = pictures.find(image.identity()); it != pictures.end()) {
            return it->second.get();
        }
        const std::int64_t count =
            std::int64_t{image.pixels().width} * std::int64_t{image.pixels().height};
        // Checked before the new picture is added, so the new one survives. With 3,000,000 pixels
        // held, one of 2,000,000 passes the limit of 4,194,304: the map is emptied and then holds
        // 2,000,000. A picture above the limit by itself is still kept until the next one arrives.
        if (picturePixels + count > kMaxPicturePixels) {
            pictures.clear();
            picturePixels = 0;
        }
        picturePixels += count;
        return (pictures[image.identity()] = cairo::surfaceFromPixels(image.pixels())).get();
    }

    // With scale 2, the point (10, 10) lands on pixel (20, 20).
    void attach(cairo::SurfacePtr s, double scale) {
        surface = std::move(s);
        cr.reset(cairo_create(surface.get()));
        cairo_scale(cr.get(), scale, scale);
    }
};

// Counts as one painting, since the caller may draw with the result. The copy is marked stale when
// the pointer is handed out, not when it is used, so a caller that draws again after pixels() was
// read must ask again.
cairo_t* BitmapContextAccess::cairo(BitmapContext& context) {
    context.canvas_->pixelsStale = true;
    ++context.canvas_->paintings;
    return context.canvas_->cr.get();
}

std::uint64_t BitmapContextAccess::paintings(const BitmapContext& context) {
    return context.canvas_->paintings;
}

std::size_t BitmapContextAccess::depth(const BitmapContext& context) {
    return context.canvas_->stack.size();
}

// The one-point surface is there only so that transforms, clips and the state stack work as usual.
BitmapContext BitmapContextAccess::countingOnly() {
    BitmapContext context({1, 1});
    context.canvas_->countsOnly = true;
    return context;
}

// Closes the innermost entry first. The call is chosen by the top entry's kind, so each round
// removes exactly one entry and the loop ends. Closing a layer paints it.
void BitmapContextAccess::unwind(BitmapContext& context, std::size_t depth) {
    auto& stack = context.canvas_->stack;
    while (stack.size() > depth) {
        if (stack.back() == BitmapContext::Canvas::Entry::State)
            context.restoreState();
        else
            context.endTransparencyLayer();
    }
}

// Leaves the context without a surface; whoever uses this constructor must call attach before
// anything is drawn.
BitmapContext::BitmapContext() : canvas_(std::make_unique<Canvas>()) {}

BitmapContext::BitmapContext(Size points, double scale, Color background) : BitmapContext() {
    scale_ = PixelBuffer::validScale(scale);
    // A negative width or height becomes 0.
    size_ = {std::max(points.width, 0.0), std::max(points.height, 0.0)};
    canvas_->attach(cairo::SurfacePtr{cairo_image_surface_create(
                        CAIRO_FORMAT_ARGB32, PixelBuffer::extent(size_.width, scale_),
                        PixelBuffer::extent(size_.height, scale_))},
                    scale_);
    // A new cairo image surface starts out transparent, so a clear background needs no painting.
    if (background.alpha > 0) {
        cairo_t* cr = canvas_->cr.get();
        cairo_save(cr);
        // Replaces the pixels, alpha included, instead of blending with them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo::setColor(cr, background);
        cairo_paint(cr);
        cairo_restore(cr);
    }
}

// Continues drawing on existing pixels. The size in points follows from the scale: 640 pixels at
// scale 2 are 320 points.
BitmapContext BitmapContext::over(PixelBuffer pixels, double scale) {
    BitmapContext context;
    context.scale_ = PixelBuffer::validScale(scale);
    context.size_ = {pixels.width / context.scale_, pixels.height / context.scale_};
    context.canvas_->attach(cairo::surfaceFromPixels(pixels), context.scale_);
    // Moved only after the surface was made from them. They match the surface, so they serve as
    // the RGBA copy until something is drawn.
    context.canvas_->pixels = std::move(pixels);
    context.canvas_->pixelsStale = false;
    return context;
}

// Draws straight into the caller's memory, which must outlive the context because cairo does not
// copy it. The stride must be exactly the one cairo computes: 100 pixels of four bytes need 400.
// Other input gives no context.
std::optional<BitmapContext> BitmapContext::onto(std::uint8_t* data, int width, int height,
                                                 int stride, double scale) {
    if (!data || width <= 0 || height <= 0 ||
        stride != cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width)) {
        return std::nullopt;
    }
    BitmapContext context;
    context.scale_ = PixelBuffer::validScale(scale);
    context.size_ = {width / context.scale_, height / context.scale_};
    context.canvas_->attach(cairo::SurfacePtr{cairo_image_surface_create_for_data(
                                data, CAIRO_FORMAT_RGB24, width, height, stride)},
                            context.scale_);
    return context;
}

// Defined here because destroying the owned Canvas needs its complete type.
BitmapContext::BitmapContext(BitmapContext&& other) noexcept = default;
BitmapContext& BitmapContext::operator=(BitmapContext&& other) noexcept = default;
BitmapContext::~BitmapContext() = default;

// The buffer behind the reference is refilled by a later call if drawing has happened in between.
const PixelBuffer& BitmapContext::pixels() const {
    if (canvas_->pixelsStale) {
        cairo::copySurfaceToPixels(canvas_->surface.get(), canvas_->pixels);
        canvas_->pixelsStale = false;
    }
    return canvas_->pixels;
}

ImagePtr BitmapContext::image() const {
    return Image::withPixels(pixels(), scale_);
}

BitmapContext::NativePixels BitmapContext::nativePixels() const {
    cairo_surface_t* surface = canvas_->surface.get();
    // Cairo may hold back drawing; the flush completes it before the bytes are read directly. The
    // pointer returned belongs to the surface.
    cairo_surface_flush(surface);
    return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
}

AffineTransform BitmapContext::currentTransform() const {
    cairo_matrix_t m;
    cairo_get_matrix(canvas_->cr.get(), &m);
    // Takes the base scale off again so callers see points: at scale 2, a move by 10 stands as 20
    // in cairo's matrix and comes back as 10.
    return cairo::fromMatrix(m).concat(AffineTransform::scale(1 / scale_, 1 / scale_));
}

void BitmapContext::translateBy(double dx, double dy) {
    cairo_translate(canvas_->cr.get(), dx, dy);
}

void BitmapContext::rotateBy(double radians) {
    cairo_rotate(canvas_->cr.get(), radians);
}

void BitmapContext::scaleBy(double sx, double sy) {
    // Goes through concat so that a scale of 0 gets its treatment of degenerate matrices.
    concat(AffineTransform::scale(sx, sy));
}

void BitmapContext::concat(const AffineTransform& t) {
    // A degenerate matrix would put cairo into an error state for good: nothing can be drawn
    // through it anyway, so it squeezes everything into a point instead.
    const AffineTransform usable = t.inverted() ? t : AffineTransform::scale(1e-9, 1e-9);
    const cairo_matrix_t m = cairo::toMatrix(usable);
    cairo_transform(canvas_->cr.get(), &m);
}

void BitmapContext::saveState() {
    cairo_save(canvas_->cr.get());
    canvas_->stack.push_back(Canvas::Entry::State);
    // Shares the mask instead of copying it. That works because clipToMask puts a new surface in
    // place and does not draw into the old one.
    canvas_->savedMasks.push_back(canvas_->mask);
}

void BitmapContext::restoreState() {
    // Does nothing unless a saved state is innermost; cairo's saves and groups must close in
    // nested order.
    if (canvas_->stack.empty() || canvas_->stack.back() != Canvas::Entry::State) return;
    cairo_restore(canvas_->cr.get());
    canvas_->stack.pop_back();
    canvas_->mask = std::move(canvas_->savedMasks.back());
    canvas_->savedMasks.pop_back();
}

// Drawing goes into a separate group until the layer ends, so overlapping shapes fade as one
// picture and not each by itself.
void BitmapContext::beginTransparencyLayer(double alpha) {
    cairo_push_group(canvas_->cr.get());
    canvas_->stack.push_back(Canvas::Entry::Layer);
    canvas_->layerAlphas.push_back(std::clamp(alpha, 0.0, 1.0));
    canvas_->savedMasks.push_back(canvas_->mask);
}

void BitmapContext::endTransparencyLayer() {
    if (canvas_->stack.empty() || canvas_->stack.back() != Canvas::Entry::Layer) return;
    cairo_t* cr = canvas_->cr.get();
    canvas_->stack.pop_back();
    // The outer mask is back before the layer is painted, so the layer is clipped by what held
    // when it began.
    canvas_->mask = std::move(canvas_->savedMasks.back());
    canvas_->savedMasks.pop_back();
    const double alpha = canvas_->layerAlphas.back();
    canvas_->layerAlphas.pop_back();
    // Stands outside the paint call because the group must be closed even when paintings are only
    // counted.
    cairo_pop_group_to_source(cr);
    paint([&] { cairo_paint_with_alpha(cr, alpha); });
}

// Without a mask the drawing goes straight to the surface. With one it goes into a group first,
// which is then painted through the mask.
template <typename Draw>
void BitmapContext::paint(Draw&& draw) {
    canvas_->pixelsStale = true;
    ++canvas_->paintings;
    // Leaves only after counting, so a counting context reports the same number as a drawing one.
    if (canvas_->countsOnly) return;
    cairo_t* cr = canvas_->cr.get();
    if (!canvas_->mask) {
        draw();
        return;
    }
    cairo_push_group(cr);
    draw();
    cairo_pop_group_to_source(cr);
    cairo_save(cr);
    // The mask is in device pixels, so it is placed with the transform off; the save and restore
    // around this keep the caller's transform.
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, canvas_->mask.get(), 0, 0);
    cairo_restore(cr);
}

void BitmapContext::fillRect(Rect rect, Color color) {
    fillPath(Path::rect(rect), color);
}

void BitmapContext::fillPath(const Path& path, Color color, FillRule rule) {
    cairo_t* cr = canvas_->cr.get();
    paint([&] {
        cairo::setPath(cr, path);
        cairo::setColor(cr, color);
        cairo_set_fill_rule(cr, cairo::fillRule(rule));
        cairo_fill(cr);
    });
}

void BitmapContext::strokePath(const Path& path, Color color, double lineWidth) {
    // Written this way round so that a NaN width is refused too.
    if (!(lineWidth > 0)) return;
    cairo_t* cr = canvas_->cr.get();
    paint([&] {
        cairo::setPath(cr, path);
        cairo::setColor(cr, color);
        cairo_set_line_width(cr, lineWidth);
        // Round caps reach half the width past an open line's ends: 2 points for a width of 4.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    });
}

void BitmapContext::clipToRect(Rect rect) {
    clipToPath(Path::rect(rect));
}

// Cairo intersects the new clip with the present one, so a clip can only shrink until the state
// around it is restored.
void BitmapContext::clipToPath(const Path& path, FillRule rule) {
    cairo_t* cr = canvas_->cr.get();
    cairo::setPath(cr, path);
    cairo_set_fill_rule(cr, cairo::fillRule(rule));
    cairo_clip(cr);
}

void BitmapContext::clipToRoundedRect(Rect rect, double radius) {
    clipToPath(Path::roundedRect(rect, radius));
}

// Builds a coverage surface as large as the target and draws the image into it under the current
// transform, so the mask lies where the same image would be drawn. Pixels outside `rect` stay at
// zero coverage and hide later drawing.
void BitmapContext::clipToMask(const Image& mask, Rect rect) {
    cairo_t* cr = canvas_->cr.get();
    cairo_surface_t* target = canvas_->surface.get();
    cairo::SharedSurface coverage{
        cairo_image_surface_create(CAIRO_FORMAT_A8, cairo_image_surface_get_width(target),
                                   cairo_image_surface_get_height(target)),
        cairo_surface_destroy};
    const cairo::ContextPtr maskContext{cairo_create(coverage.get())};
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_set_matrix(maskContext.get(), &m);
    const cairo::SurfacePtr picture = cairo::surfaceFromPixels(mask.pixels());
    cairo::paintImage(maskContext.get(), picture.get(), mask, rect, Interpolation::Nearest);
    if (canvas_->mask) {
        cairo_identity_matrix(maskContext.get());
        // Multiplies the new coverage by the old, so nested masks narrow each other: 0.5 within
        // 0.5 leaves 0.25.
        cairo_set_operator(maskContext.get(), CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(maskContext.get(), canvas_->mask.get(), 0, 0);
        cairo_paint(maskContext.get());
    }
    canvas_->mask = std::move(coverage);
}

void BitmapContext::drawImage(const Image& image, Rect rect, Interpolation interpolation) {
    // An empty image returns before paint and so is not counted as a painting.
    if (image.pixels().empty()) return;
    cairo_t* cr = canvas_->cr.get();
    // The conversion happens inside the callback, so a counting context does not convert pictures.
    paint([&] { cairo::paintImage(cr, canvas_->pictureFor(image), image, rect, interpolation); });
}

}  // namespace sys
