#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Path.h"

namespace sys {

// How a picture is sampled when drawn larger or smaller than its pixels.
enum class Interpolation { Nearest, Bilinear };

// Drawing into a pixel buffer (cairo underneath). Coordinates are points, origin at the top
// left, y down; a point is `scale` pixels. Drawing goes through the current transform
// (translate, rotate, scale) and the current clip, is laid over what is there (source over) and
// is anti-aliased: a pixel an edge crosses is painted in proportion to how much of it the shape
// covers.
class BitmapContext {
public:
    // A canvas of `points` at `scale` pixels per point, filled with `background`.
    explicit BitmapContext(Size points, double scale = 1, Color background = Color::clear());
    // Draws over existing pixels.
    static BitmapContext over(PixelBuffer pixels, double scale = 1);
    // Draws straight into opaque pixels it does not own (a window's own surface): `width` x
    // `height` 32-bit 0x??RRGGBB words in native byte order, `stride` bytes a row, which must
    // outlive the context. None when cairo cannot take that layout.
    static std::optional<BitmapContext> onto(std::uint8_t* data, int width, int height, int stride,
                                             double scale);
    BitmapContext(BitmapContext&& other) noexcept;
    BitmapContext& operator=(BitmapContext&& other) noexcept;
    ~BitmapContext();

    Size size() const { return size_; }  // points
    double scale() const { return scale_; }
    // The pixels drawn so far (straight RGBA).
    const PixelBuffer& pixels() const;
    // The pixels drawn so far, as an image of this scale.
    ImagePtr image() const;
    // The pixels as cairo keeps them, for handing a frame on without conversion: premultiplied
    // 32-bit ARGB words in native byte order, `stride` bytes a row (the top byte undefined in a
    // context onto opaque pixels).
    struct NativePixels {
        const std::uint8_t* data;
        int width, height, stride;
    };
    NativePixels nativePixels() const;

    // The current transform from user points to canvas points (the scale to pixels excluded).
    AffineTransform currentTransform() const;
    // Each applies before the current transform, so later drawing is moved, turned or scaled.
    void translateBy(double dx, double dy);
    void rotateBy(double radians);  // positive turns clockwise on screen
    void scaleBy(double sx, double sy);
    void concat(const AffineTransform& t);

    // The transform and the clip.
    void saveState();
    void restoreState();  // nothing when no state is saved

    // Drawing between begin and end is gathered apart and then laid over the canvas at once,
    // with `alpha`: overlapping parts do not show through each other. Pairs nest.
    void beginTransparencyLayer(double alpha = 1);
    void endTransparencyLayer();  // nothing when no layer is open

    void fillRect(Rect rect, Color color);
    void fillPath(const Path& path, Color color, FillRule rule = FillRule::NonZero);
    // The outline, half the line width each side, with round ends and joins.
    void strokePath(const Path& path, Color color, double lineWidth = 1);

    // Narrow the clip: later drawing lands only inside every clip set since the last restore.
    void clipToRect(Rect rect);
    void clipToPath(const Path& path, FillRule rule = FillRule::NonZero);
    void clipToRoundedRect(Rect rect, double radius);
    // Only where the mask, stretched into `rect`, is opaque, in proportion to its alpha;
    // nothing outside `rect`.
    void clipToMask(const Image& mask, Rect rect);

    // The picture stretched into `rect`. A resizable image keeps its caps unstretched.
    void drawImage(const Image& image, Rect rect,
                   Interpolation interpolation = Interpolation::Bilinear);

private:
    friend struct BitmapContextAccess;
    struct Canvas;

    BitmapContext();
    // Runs `draw` through the mask clip, if one is set.
    template <typename Draw>
    void paint(Draw&& draw);

    std::unique_ptr<Canvas> canvas_;
    Size size_;
    double scale_ = 1;
};

}  // namespace sys
