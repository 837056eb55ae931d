#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Path.h"

namespace sys {

// How a picture is sampled when drawn larger or smaller than its pixels.
enum class Interpolation { Nearest, Bilinear };

// Drawing into a pixel buffer. Coordinates are points, origin at the top left, y down; a point
// is `scale` pixels. Drawing goes through the current transform (translate, rotate, scale) and
// the current clip, and is laid over what is there (source over). A pixel is painted when its
// centre lies inside the shape: no anti-aliasing, so results are exact and repeatable.
class BitmapContext {
public:
    // A canvas of `points` at `scale` pixels per point, filled with `background`.
    explicit BitmapContext(Size points, double scale = 1, Color background = Color::clear());
    // Draws over existing pixels.
    static BitmapContext over(PixelBuffer pixels, double scale = 1);

    Size size() const { return size_; }  // points
    double scale() const { return scale_; }
    const PixelBuffer& pixels() const { return pixels_; }
    // The pixels drawn so far, as an image of this scale.
    ImagePtr image() const;

    // The current transform from user points to canvas points (the scale to pixels excluded).
    AffineTransform currentTransform() const { return state_.transform; }
    // Each applies before the current transform, so later drawing is moved, turned or scaled.
    void translateBy(double dx, double dy);
    void rotateBy(double radians);  // positive turns clockwise on screen
    void scaleBy(double sx, double sy);
    void concat(const AffineTransform& t);

    // The transform and the clip.
    void saveState();
    void restoreState();  // nothing when no state is saved

    void fillRect(Rect rect, Color color);
    void fillPath(const Path& path, Color color, FillRule rule = FillRule::NonZero);
    // Pixels whose centres lie within half the line width of the outline (round ends).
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
    using Mask = std::vector<std::uint8_t>;  // one coverage byte per pixel, 0..255

    struct State {
        AffineTransform transform;
        std::optional<Mask> clip;
    };

    AffineTransform deviceTransform() const;
    Mask rasterize(const Path& devicePath, FillRule rule) const;
    void intersectClip(const Mask& mask);
    void paint(const Mask& coverage, Color color);
    void blend(std::size_t index, const double rgba[4], double coverage);
    double clipCoverage(std::size_t index) const;
    void drawImagePart(const Image& image, Rect source, Rect destination,
                       Interpolation interpolation);

    PixelBuffer pixels_;
    Size size_;
    double scale_ = 1;
    State state_;
    std::vector<State> saved_;
};

}  // namespace sys
