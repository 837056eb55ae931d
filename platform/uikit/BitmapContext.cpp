#include "platform/uikit/BitmapContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace sys {

namespace {

// The range of pixel indices [first, last) whose centres may fall in [low, high].
std::pair<int, int> pixelSpan(double low, double high, int limit) {
    if (!std::isfinite(low) || !std::isfinite(high)) return {0, 0};
    const int first = static_cast<int>(std::clamp(std::floor(low), 0.0, double(limit)));
    const int last = static_cast<int>(std::clamp(std::ceil(high) + 1, 0.0, double(limit)));
    return {first, std::max(first, last)};
}

double distanceToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Pixel rectangle [x0, x1) x [y0, y1) inside a picture.
struct PixelRect {
    int x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

}  // namespace

BitmapContext::BitmapContext(Size points, double scale, Color background)
    : scale_(PixelBuffer::validScale(scale)) {
    size_ = {std::max(points.width, 0.0), std::max(points.height, 0.0)};
    pixels_ = PixelBuffer(PixelBuffer::extent(size_.width, scale_),
                          PixelBuffer::extent(size_.height, scale_), background);
}

BitmapContext BitmapContext::over(PixelBuffer pixels, double scale) {
    BitmapContext context(Size{}, scale);
    context.pixels_ = std::move(pixels);
    context.size_ = {context.pixels_.width / context.scale_,
                     context.pixels_.height / context.scale_};
    return context;
}

ImagePtr BitmapContext::image() const {
    return Image::withPixels(pixels_, scale_);
}

void BitmapContext::translateBy(double dx, double dy) {
    concat(AffineTransform::translation(dx, dy));
}

void BitmapContext::rotateBy(double radians) {
    concat(AffineTransform::rotation(radians));
}

void BitmapContext::scaleBy(double sx, double sy) {
    concat(AffineTransform::scale(sx, sy));
}

void BitmapContext::concat(const AffineTransform& t) {
    state_.transform = t.concat(state_.transform);
}

void BitmapContext::saveState() {
    saved_.push_back(state_);
}

void BitmapContext::restoreState() {
    if (saved_.empty()) return;
    state_ = std::move(saved_.back());
    saved_.pop_back();
}

AffineTransform BitmapContext::deviceTransform() const {
    return state_.transform.concat(AffineTransform::scale(scale_, scale_));
}

BitmapContext::Mask BitmapContext::rasterize(const Path& devicePath, FillRule rule) const {
    const int width = pixels_.width, height = pixels_.height;
    Mask mask(static_cast<std::size_t>(width) * height, 0);
    const Rect bounds = devicePath.boundingBox();
    const auto [row0, row1] = pixelSpan(bounds.minY(), bounds.maxY(), height);
    for (int y = row0; y < row1; ++y) {
        const auto crossings = devicePath.crossingsAt(y + 0.5);
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].direction;
            if (!Path::isInside(winding, rule)) continue;
            // Pixels whose centres x + 0.5 lie in [crossing i, crossing i + 1).
            const double from = std::clamp(std::ceil(crossings[i].x - 0.5), 0.0, double(width));
            const double to = std::clamp(std::ceil(crossings[i + 1].x - 0.5), 0.0, double(width));
            for (int x = static_cast<int>(from); x < static_cast<int>(to); ++x) {
                mask[static_cast<std::size_t>(y) * width + x] = 255;
            }
        }
    }
    return mask;
}

void BitmapContext::intersectClip(const Mask& mask) {
    if (!state_.clip) {
        state_.clip = mask;
        return;
    }
    Mask& clip = *state_.clip;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        clip[i] = static_cast<std::uint8_t>((clip[i] * mask[i] + 127) / 255);
    }
}

double BitmapContext::clipCoverage(std::size_t index) const {
    return state_.clip ? (*state_.clip)[index] / 255.0 : 1.0;
}

void BitmapContext::blend(std::size_t index, const double rgba[4], double coverage) {
    const double sa = rgba[3] * coverage;
    if (!(sa > 0)) return;
    std::uint8_t* d = pixels_.rgba.data() + index * 4;
    const double da = d[3] / 255.0;
    const double outAlpha = sa + da * (1 - sa);
    for (int c = 0; c < 3; ++c) {
        const double value = (rgba[c] * sa + d[c] / 255.0 * da * (1 - sa)) / outAlpha;
        d[c] = static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
    }
    d[3] = static_cast<std::uint8_t>(std::lround(std::clamp(outAlpha, 0.0, 1.0) * 255));
}

void BitmapContext::paint(const Mask& coverage, Color color) {
    const double rgba[4] = {color.red, color.green, color.blue, std::clamp(color.alpha, 0.0, 1.0)};
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        if (coverage[i] == 0) continue;
        blend(i, rgba, coverage[i] / 255.0 * clipCoverage(i));
    }
}

void BitmapContext::fillRect(Rect rect, Color color) {
    fillPath(Path::rect(rect), color);
}

void BitmapContext::fillPath(const Path& path, Color color, FillRule rule) {
    paint(rasterize(path.applying(deviceTransform()), rule), color);
}

void BitmapContext::strokePath(const Path& path, Color color, double lineWidth) {
    const AffineTransform device = deviceTransform();
    const double halfWidth =
        lineWidth * std::sqrt(std::abs(device.a * device.d - device.b * device.c)) / 2;
    if (!(halfWidth > 0)) return;
    const int width = pixels_.width, height = pixels_.height;
    Mask mask(static_cast<std::size_t>(width) * height, 0);
    auto stroke = [&](Point a, Point b) {
        const auto [x0, x1] =
            pixelSpan(std::min(a.x, b.x) - halfWidth - 1, std::max(a.x, b.x) + halfWidth, width);
        const auto [y0, y1] =
            pixelSpan(std::min(a.y, b.y) - halfWidth - 1, std::max(a.y, b.y) + halfWidth, height);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (distanceToSegment({x + 0.5, y + 0.5}, a, b) <= halfWidth) {
                    mask[static_cast<std::size_t>(y) * width + x] = 255;
                }
            }
        }
    };
    const Path devicePath = path.applying(device);
    for (const Path::Subpath& sub : devicePath.subpaths()) {
        const auto& pts = sub.points;
        for (std::size_t i = 1; i < pts.size(); ++i) stroke(pts[i - 1], pts[i]);
        if (sub.closed && pts.size() > 2) stroke(pts.back(), pts.front());
    }
    paint(mask, color);
}

void BitmapContext::clipToRect(Rect rect) {
    clipToPath(Path::rect(rect));
}

void BitmapContext::clipToPath(const Path& path, FillRule rule) {
    intersectClip(rasterize(path.applying(deviceTransform()), rule));
}

void BitmapContext::clipToRoundedRect(Rect rect, double radius) {
    clipToPath(Path::roundedRect(rect, radius));
}

void BitmapContext::clipToMask(const Image& mask, Rect rect) {
    const int width = pixels_.width, height = pixels_.height;
    Mask coverage(static_cast<std::size_t>(width) * height, 0);
    const PixelBuffer& picture = mask.pixels();
    const AffineTransform device = deviceTransform();
    const auto inverse = device.inverted();
    const Rect r = rect.standardized();
    if (inverse && !picture.empty() && !r.isEmpty()) {
        const Rect bounds = device.apply(r);
        const auto [x0, x1] = pixelSpan(bounds.minX(), bounds.maxX(), width);
        const auto [y0, y1] = pixelSpan(bounds.minY(), bounds.maxY(), height);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Point u = inverse->apply({x + 0.5, y + 0.5});
                if (!r.contains(u)) continue;
                const int sx =
                    std::clamp(static_cast<int>((u.x - r.x()) / r.width() * picture.width), 0,
                               picture.width - 1);
                const int sy =
                    std::clamp(static_cast<int>((u.y - r.y()) / r.height() * picture.height), 0,
                               picture.height - 1);
                coverage[static_cast<std::size_t>(y) * width + x] = picture.at(sx, sy)[3];
            }
        }
    }
    intersectClip(coverage);
}

void BitmapContext::drawImage(const Image& image, Rect rect, Interpolation interpolation) {
    const PixelBuffer& picture = image.pixels();
    if (picture.empty()) return;
    const Rect r = rect.standardized();
    if (r.isEmpty()) return;
    const EdgeInsets caps = image.capInsets();
    if (caps == EdgeInsets{}) {
        drawImagePart(image, {0, 0, double(picture.width), double(picture.height)}, r,
                      interpolation);
        return;
    }
    // Nine parts: the corners keep their size, the edges stretch one way, the centre both.
    auto cuts = [](double capLow, double capHigh, double sourceLength, double imageScale,
                   double destStart, double destLength) {
        double low = std::max(capLow, 0.0), high = std::max(capHigh, 0.0);
        const double pointLength = sourceLength / imageScale;
        if (low + high > pointLength) {
            const double k = pointLength / (low + high);
            low *= k, high *= k;
        }
        const double lowPx = std::round(low * imageScale), highPx = std::round(high * imageScale);
        double destLow = low, destHigh = high;
        if (destLow + destHigh > destLength) {
            const double k = destLength / (destLow + destHigh);
            destLow *= k, destHigh *= k;
        }
        struct Cut {
            double source0, source1, dest0, dest1;
        };
        return std::array<Cut, 3>{Cut{0, lowPx, destStart, destStart + destLow},
                                  Cut{lowPx, sourceLength - highPx, destStart + destLow,
                                      destStart + destLength - destHigh},
                                  Cut{sourceLength - highPx, sourceLength,
                                      destStart + destLength - destHigh, destStart + destLength}};
    };
    const auto columns =
        cuts(caps.left, caps.right, picture.width, image.scale(), r.x(), r.width());
    const auto rows = cuts(caps.top, caps.bottom, picture.height, image.scale(), r.y(), r.height());
    for (const auto& row : rows) {
        for (const auto& column : columns) {
            const Rect source{column.source0, row.source0, column.source1 - column.source0,
                              row.source1 - row.source0};
            const Rect dest{column.dest0, row.dest0, column.dest1 - column.dest0,
                            row.dest1 - row.dest0};
            if (source.isEmpty() || dest.isEmpty()) continue;
            drawImagePart(image, source, dest, interpolation);
        }
    }
}

void BitmapContext::drawImagePart(const Image& image, Rect source, Rect destination,
                                  Interpolation interpolation) {
    const PixelBuffer& picture = image.pixels();
    const AffineTransform device = deviceTransform();
    const auto inverse = device.inverted();
    if (!inverse) return;
    const PixelRect limits{static_cast<int>(source.minX()), static_cast<int>(source.minY()),
                           static_cast<int>(std::ceil(source.maxX())),
                           static_cast<int>(std::ceil(source.maxY()))};
    if (limits.empty()) return;

    auto texel = [&](int x, int y) {
        return picture.at(std::clamp(x, limits.x0, limits.x1 - 1),
                          std::clamp(y, limits.y0, limits.y1 - 1));
    };
    auto sample = [&](double sx, double sy, double out[4]) {
        if (interpolation == Interpolation::Nearest) {
            const std::uint8_t* p =
                texel(static_cast<int>(std::floor(sx)), static_cast<int>(std::floor(sy)));
            for (int c = 0; c < 4; ++c) out[c] = p[c] / 255.0;
            return;
        }
        // Bilinear over premultiplied values, so transparent neighbours do not darken edges.
        const double fx = sx - 0.5, fy = sy - 0.5;
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        const double tx = fx - x0, ty = fy - y0;
        const std::array<std::pair<const std::uint8_t*, double>, 4> taps{{
            {texel(x0, y0), (1 - tx) * (1 - ty)},
            {texel(x0 + 1, y0), tx * (1 - ty)},
            {texel(x0, y0 + 1), (1 - tx) * ty},
            {texel(x0 + 1, y0 + 1), tx * ty},
        }};
        double premultiplied[4] = {0, 0, 0, 0};
        for (const auto& [p, weight] : taps) {
            const double alpha = p[3] / 255.0;
            for (int c = 0; c < 3; ++c) premultiplied[c] += p[c] / 255.0 * alpha * weight;
            premultiplied[3] += alpha * weight;
        }
        out[3] = premultiplied[3];
        for (int c = 0; c < 3; ++c) {
            out[c] = premultiplied[3] > 0 ? premultiplied[c] / premultiplied[3] : 0;
        }
    };

    const int width = pixels_.width, height = pixels_.height;
    const Rect bounds = device.apply(destination);
    const auto [x0, x1] = pixelSpan(bounds.minX(), bounds.maxX(), width);
    const auto [y0, y1] = pixelSpan(bounds.minY(), bounds.maxY(), height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Point u = inverse->apply({x + 0.5, y + 0.5});
            if (!destination.contains(u)) continue;
            const double sx =
                source.x() + (u.x - destination.x()) / destination.width() * source.width();
            const double sy =
                source.y() + (u.y - destination.y()) / destination.height() * source.height();
            double rgba[4];
            sample(sx, sy, rgba);
            const std::size_t index = static_cast<std::size_t>(y) * width + x;
            blend(index, rgba, clipCoverage(index));
        }
    }
}

}  // namespace sys
