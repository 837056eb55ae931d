#include "platform/uikit/CairoSupport.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace sys::cairo {

void setPath(cairo_t* cr, const Path& path) {
    cairo_new_path(cr);
    for (const Path::Element& e : path.elements()) {
        const Point* p = e.points;
        switch (e.verb) {
            case Path::Verb::Move:
                cairo_move_to(cr, p[0].x, p[0].y);
                break;
            case Path::Verb::Line:
                cairo_line_to(cr, p[0].x, p[0].y);
                break;
            case Path::Verb::Curve:
                cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                break;
            case Path::Verb::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

bool pathContains(const Path& path, Point p, FillRule rule) {
    const SurfacePtr scratch{cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)};
    const ContextPtr cr{cairo_create(scratch.get())};
    setPath(cr.get(), path);
    cairo_set_fill_rule(cr.get(), fillRule(rule));
    return cairo_in_fill(cr.get(), p.x, p.y) != 0;
}

namespace {

// Four pixels at a time, in vector types GCC and Clang both take: at the build's -O2 no plain
// loop here is vectorized.
using Words = std::uint32_t __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 4;
// Pixels looked at together: a block wholly opaque or wholly clear needs no arithmetic.
constexpr std::size_t kBlock = 16;

template <class W>
W premultiplied(W rgba) {
    const W a = rgba >> 24;
    // c * a / 255 rounded to the nearest, without a division.
    const auto times = [&a](W c) {
        const W t = c * a + 128;
        return (t + (t >> 8)) >> 8;
    };
    return a << 24 | times(rgba & 0xFFu) << 16 | times((rgba >> 8) & 0xFFu) << 8 |
           times((rgba >> 16) & 0xFFu);
}

}  // namespace

// cairo's ARGB32 is one native-endian 32-bit word per pixel, alpha in the top byte, colour
// premultiplied; a picture's R, G, B, A bytes read as a little-endian word are A, B, G, R.
SurfacePtr surfaceFromPixels(const PixelBuffer& pixels) {
    static_assert(std::endian::native == std::endian::little);
    SurfacePtr surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(pixels.width, 0),
                                                  std::max(pixels.height, 0))};
    if (pixels.empty()) return surface;
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const auto width = static_cast<std::size_t>(pixels.width);
    for (int y = 0; y < pixels.height; ++y) {
        unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        const std::uint8_t* src = pixels.at(0, y);
        std::size_t x = 0;
        for (; x + kBlock <= width; x += kBlock) {
            Words words[kBlock / kLanes];
            std::memcpy(words, src + x * 4, sizeof words);
            Words all = words[0], any = words[0];
            for (std::size_t k = 1; k < kBlock / kLanes; ++k) all &= words[k], any |= words[k];
            const std::uint32_t allAlpha = (all[0] & all[1] & all[2] & all[3]) >> 24;
            const std::uint32_t anyAlpha = (any[0] | any[1] | any[2] | any[3]) >> 24;
            for (Words& w : words) {
                if (allAlpha == 0xFF) {
                    w = (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
                } else if (anyAlpha == 0) {
                    w = Words{};
                } else {
                    w = premultiplied(w);
                }
            }
            std::memcpy(row + x * 4, words, sizeof words);
        }
        for (; x < width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, src + x * 4, 4);
            word = premultiplied(word);
            std::memcpy(row + x * 4, &word, 4);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

void copySurfaceToPixels(cairo_surface_t* surface, PixelBuffer& pixels) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (pixels.width != width || pixels.height != height) pixels = PixelBuffer(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Words without alpha (a window's own pixels) are opaque whatever their top byte holds.
    const std::uint32_t opaque =
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0;
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint8_t* dst = pixels.at(0, y);
        for (int x = 0; x < width; ++x, dst += 4) {
            const std::uint32_t word = row[x] | opaque;
            const std::uint32_t a = word >> 24;
            if (a == 0) {
                std::memset(dst, 0, 4);
                continue;
            }
            auto unpremultiply = [a](std::uint32_t c) {
                return static_cast<std::uint8_t>(
                    std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
            };
            dst[0] = unpremultiply((word >> 16) & 0xFF);
            dst[1] = unpremultiply((word >> 8) & 0xFF);
            dst[2] = unpremultiply(word & 0xFF);
            dst[3] = static_cast<std::uint8_t>(a);
        }
    }
}

namespace {

// One of the (up to) nine parts of a picture: a pixel rectangle of the source and where it
// goes in user space.
struct Part {
    double source0, source1, dest0, dest1;
};

// Cuts one axis into the low cap, the stretched middle and the high cap. Caps larger than the
// picture, or than the destination, shrink in proportion.
std::array<Part, 3> cutAxis(double capLow, double capHigh, double sourcePixels, double imageScale,
                            double destStart, double destLength) {
    double low = std::max(capLow, 0.0), high = std::max(capHigh, 0.0);
    const double pointLength = sourcePixels / imageScale;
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
    return {
        Part{0, lowPx, destStart, destStart + destLow},
        Part{lowPx, sourcePixels - highPx, destStart + destLow, destStart + destLength - destHigh},
        Part{sourcePixels - highPx, sourcePixels, destStart + destLength - destHigh,
             destStart + destLength}};
}

// The source rectangle (pixels) stretched into the destination (user space). Each part samples
// only its own pixels, its edges repeated outwards, so no neighbour bleeds into it.
void paintPart(cairo_t* cr, cairo_surface_t* picture, Rect source, Rect dest,
               Interpolation interpolation) {
    // The whole picture needs no subsurface: cairo copies a padded subsurface on every paint,
    // while the picture itself goes to pixman as it is.
    const bool whole = source.x() == 0 && source.y() == 0 &&
                       source.width() == cairo_image_surface_get_width(picture) &&
                       source.height() == cairo_image_surface_get_height(picture);
    const SurfacePtr part{whole ? cairo_surface_reference(picture)
                                : cairo_surface_create_for_rectangle(picture, source.x(),
                                                                     source.y(), source.width(),
                                                                     source.height())};
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part.get());
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, source.width() / dest.width(), source.height() / dest.height());
    cairo_matrix_translate(&m, -dest.x(), -dest.y());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, interpolation == Interpolation::Nearest ? CAIRO_FILTER_NEAREST
                                                                              : CAIRO_FILTER_GOOD);
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (whole && (ctm.xy != 0 || ctm.yx != 0)) {
        // Turned: the picture's own edges bound it, and pixman draws it in one pass. Filling
        // the turned rectangle instead composites it span by span, a pass for every row.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
    } else {
        cairo_set_source(cr, pattern);
        cairo_new_path(cr);
        cairo_rectangle(cr, dest.x(), dest.y(), dest.width(), dest.height());
        cairo_fill(cr);
    }
    cairo_pattern_destroy(pattern);
}

}  // namespace

void paintImage(cairo_t* cr, cairo_surface_t* picture, const Image& image, Rect rect,
                Interpolation interpolation) {
    const PixelBuffer& pixels = image.pixels();
    const Rect r = rect.standardized();
    if (pixels.empty() || r.isEmpty()) return;
    const EdgeInsets caps = image.capInsets();
    if (caps == EdgeInsets{}) {
        paintPart(cr, picture, {0, 0, double(pixels.width), double(pixels.height)}, r,
                  interpolation);
        return;
    }
    const auto columns =
        cutAxis(caps.left, caps.right, pixels.width, image.scale(), r.x(), r.width());
    const auto rows =
        cutAxis(caps.top, caps.bottom, pixels.height, image.scale(), r.y(), r.height());
    for (const Part& row : rows) {
        for (const Part& column : columns) {
            const Rect source{column.source0, row.source0, column.source1 - column.source0,
                              row.source1 - row.source0};
            const Rect dest{column.dest0, row.dest0, column.dest1 - column.dest0,
                            row.dest1 - row.dest0};
            if (source.isEmpty() || dest.isEmpty()) continue;
            paintPart(cr, picture, source, dest, interpolation);
        }
    }
}

// Separable box blur of an A8 surface, three passes: close to a Gaussian.
void blurAlpha(cairo_surface_t* surface, int radius) {
    if (radius < 1) return;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned char> line(static_cast<std::size_t>(std::max(width, height)));
    const int window = 2 * radius + 1;
    auto pass = [&](unsigned char* start, int count, int step) {
        int sum = 0;
        for (int k = -radius; k <= radius; ++k)
            sum += (k >= 0 && k < count) ? start[static_cast<std::ptrdiff_t>(k) * step] : 0;
        for (int i = 0; i < count; ++i) {
            line[static_cast<std::size_t>(i)] = static_cast<unsigned char>(sum / window);
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0) sum -= start[static_cast<std::ptrdiff_t>(out) * step];
            if (in < count) sum += start[static_cast<std::ptrdiff_t>(in) * step];
        }
        for (int i = 0; i < count; ++i)
            start[static_cast<std::ptrdiff_t>(i) * step] = line[static_cast<std::size_t>(i)];
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < height; ++y)
            pass(data + static_cast<std::ptrdiff_t>(y) * stride, width, 1);
        for (int x = 0; x < width; ++x) pass(data + x, height, stride);
    }
    cairo_surface_mark_dirty(surface);
}

}  // namespace sys::cairo
