/*
 * Turns JPEG and PNG bytes into RGBA buffers and back, and looks up bundle images by name.
 * Decoding picks a codec by the leading bytes, checks the dimensions in the header against pixel
 * limits before it allocates the output, and wraps the pixels in an immutable Image. Named lookups
 * share one mutex-guarded cache, which is filled only on success. Fatal libjpeg errors leave by
 * longjmp, so the JPEG functions work on state structs that their callers own.
 */
#include "platform/uikit/Image.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>

#include "platform/foundation/File.h"
#include "platform/foundation/SharedLibrary.h"
#include "platform/foundation/TestReset.h"

namespace sys {

namespace {

// Clamps to 0..1 and rounds to the nearest step: 0.5 gives 127.5, which becomes 128.
std::uint8_t toByte(double component) {
    if (!(component > 0)) return 0;  // also NaN
    if (component >= 1) return 255;
    return static_cast<std::uint8_t>(std::lround(component * 255));
}

// A zero side or a limit of zero or less counts as too large, so callers need no separate check
// for empty pictures. The product is taken in 64 bits, which hold the product of two 32-bit sides
// without wrapping.
bool tooLarge(std::uint64_t width, std::uint64_t height, std::int64_t maxPixels) {
    return width == 0 || height == 0 || maxPixels <= 0 ||
           width * height > static_cast<std::uint64_t>(maxPixels);
}

// ---- JPEG --------------------------------------------------------------------------------

// libjpeg, opened when the first JPEG is read or written (the bundle's pictures are PNGs).
struct Jpeg {
// The list is expanded twice, by SYS_LIBRARY_MEMBER inside the struct and by SYS_LIBRARY_BIND in
// jpeg(), so a function added here reaches both places.
#define SYS_JPEG_FUNCTIONS(X)        \
    X(jpeg_, calc_output_dimensions) \
    X(jpeg_, CreateCompress)         \
    X(jpeg_, CreateDecompress)       \
    X(jpeg_, destroy_compress)       \
    X(jpeg_, destroy_decompress)     \
    X(jpeg_, finish_compress)        \
    X(jpeg_, finish_decompress)      \
    X(jpeg_, mem_dest)               \
    X(jpeg_, mem_src)                \
    X(jpeg_, read_header)            \
    X(jpeg_, read_scanlines)         \
    X(jpeg_, set_defaults)           \
    X(jpeg_, set_quality)            \
    X(jpeg_, start_compress)         \
    X(jpeg_, start_decompress)       \
    X(jpeg_, std_error)              \
    X(jpeg_, write_scanlines)
    SYS_JPEG_FUNCTIONS(SYS_LIBRARY_MEMBER)
};

const Jpeg& jpeg() {
    return requiredLibrary<Jpeg>(SYS_JPEG_LIBRARY, [](SharedLibrary& library, Jpeg& table) {
        SYS_JPEG_FUNCTIONS(SYS_LIBRARY_BIND)
    });
}

// libjpeg reports fatal errors through error_exit, which must not return: jump back to the
// caller's setjmp instead of letting the library abort the process.
struct JpegErrorManager {
    // Has to stay the first member: libjpeg keeps a pointer to base, and jpegErrorExit casts that
    // pointer back to the whole struct to find jump.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Stands in for libjpeg's emit_message, which receives warnings and trace output. Both are
// dropped, and a warning does not stop the decode.
void jpegQuiet(j_common_ptr, int) {}

// A progressive picture is decoded once per scan: real ones have about ten.
constexpr int kMaxJpegScans = 100;

// libjpeg calls this as its progress monitor while it decodes. A small file can hold a great many
// scans, each costing work over the whole picture, so scan 101 raises a fatal error that lands in
// the setjmp branch of decodeJpegInto.
void jpegLimitScans(j_common_ptr cinfo) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxJpegScans) {
        cinfo->err->error_exit(cinfo);  // jumps out: the decode fails
    }
}

// Everything the setjmp frames touch lives here, outside them, so that a longjmp leaves no
// local in doubt.
struct JpegDecodeState {
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
    jpeg_progress_mgr progress;
};

// The smallest of 1/1, 1/2, 1/4 and 1/8 that brings the picture within `maxPixels`; 0 when none.
unsigned jpegScaleDenominator(std::uint64_t width, std::uint64_t height, std::int64_t maxPixels) {
    // The division rounds up as libjpeg does: a width of 4001 at 1/2 gives 2001. With a limit of
    // 4,194,304 pixels, a 4000 x 3000 picture fails at 1/1 with 12,000,000 and passes at 1/2 with
    // 2000 x 1500 = 3,000,000.
    for (const unsigned denominator : {1u, 2u, 4u, 8u}) {
        const std::uint64_t w = (width + denominator - 1) / denominator;
        const std::uint64_t h = (height + denominator - 1) / denominator;
        if (!tooLarge(w, h, maxPixels)) return denominator;
    }
    return 0;
}

// The caller owns both s and out because a longjmp runs no destructors in the frames it leaves.
// After a false return out may already hold a partly filled picture, so it is meaningful only on
// true.
bool decodeJpegInto(const Data& bytes, std::int64_t maxPixels, JpegDecodeState& s,
                    PixelBuffer& out) {
    // The error manager goes in before CreateDecompress, which can itself fail. std_error fills in
    // the default handlers, so the two replacements must come after it.
    s.cinfo.err = jpeg().std_error(&s.error.base);
    s.error.base.error_exit = jpegErrorExit;
    s.error.base.emit_message = jpegQuiet;
    // The direct call returns 0 and falls through. jpegErrorExit makes setjmp return again with 1,
    // and this branch then releases what libjpeg had allocated.
    if (setjmp(s.error.jump)) {
        jpeg().destroy_decompress(&s.cinfo);
        return false;
    }
    // Clears most of the struct but keeps err, so the memory limit, progress monitor and source
    // have to be set after it. The limit below is 16 bytes per accepted pixel: 4,194,304 pixels
    // allow 67,108,864 bytes. Capping the count before the multiplication keeps the product within
    // long.
    jpeg().CreateDecompress(&s.cinfo, JPEG_LIB_VERSION, sizeof s.cinfo);
    // Whole-picture buffers (progressive pictures keep every coefficient) in proportion to what
    // the caller accepts; past it the library stops with an error instead of allocating.
    s.cinfo.mem->max_memory_to_use =
        static_cast<long>(std::min<std::int64_t>(std::max<std::int64_t>(maxPixels, 0),
                                                 std::numeric_limits<long>::max() / 16) *
                          16);
    s.progress.progress_monitor = jpegLimitScans;
    s.cinfo.progress = &s.progress;
    // libjpeg reads from bytes in place, so they must outlive the decompressor.
    jpeg().mem_src(&s.cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg().read_header(&s.cinfo, TRUE);
    // read_header chooses a default output colour space, so this override must follow it.
    // JCS_EXT_RGBA, a libjpeg-turbo extension, writes four bytes a pixel with alpha 255, which is
    // the layout of PixelBuffer.
    s.cinfo.out_color_space = JCS_EXT_RGBA;
    const unsigned denominator =
        jpegScaleDenominator(s.cinfo.image_width, s.cinfo.image_height, maxPixels);
    // The full-size picture has to pass Image::maxDecodedPixels even if it would be scaled down
    // afterwards. A 10000 x 8000 JPEG is refused whatever maxPixels is, since 80,000,000 exceeds
    // 67,108,864.
    if (tooLarge(s.cinfo.image_width, s.cinfo.image_height, Image::maxDecodedPixels) ||
        denominator == 0) {
        jpeg().destroy_decompress(&s.cinfo);
        return false;
    }
    s.cinfo.scale_num = 1;
    s.cinfo.scale_denom = denominator;
    jpeg().calc_output_dimensions(&s.cinfo);
    // Checks the size libjpeg itself worked out, which is the one the buffer is allocated from,
    // rather than relying on the estimate above.
    if (tooLarge(s.cinfo.output_width, s.cinfo.output_height, maxPixels)) {
        jpeg().destroy_decompress(&s.cinfo);
        return false;
    }
    jpeg().start_decompress(&s.cinfo);
    out = PixelBuffer(static_cast<int>(s.cinfo.output_width),
                      static_cast<int>(s.cinfo.output_height));
    // read_scanlines advances output_scanline, so each row lands in its final place without a
    // copy. When truncated data runs out, the memory source supplies an end marker, so the loop
    // still finishes.
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        JSAMPROW row = out.at(0, static_cast<int>(s.cinfo.output_scanline));
        jpeg().read_scanlines(&s.cinfo, &row, 1);
    }
    jpeg().finish_decompress(&s.cinfo);
    jpeg().destroy_decompress(&s.cinfo);
    return true;
}

std::optional<PixelBuffer> decodeJpeg(const Data& bytes, std::int64_t maxPixels) {
    // make_unique zeroes the struct, so the failure branch can call destroy_decompress even if
    // CreateDecompress stopped before setting up its memory manager.
    auto state = std::make_unique<JpegDecodeState>();
    PixelBuffer out;
    if (!decodeJpegInto(bytes, maxPixels, *state, out)) return std::nullopt;
    return out;
}

struct JpegEncodeState {
    jpeg_compress_struct cinfo;
    JpegErrorManager error;
    // Starting from null and zero makes mem_dest allocate the output itself and grow it as needed.
    // finish_compress stores the final address and length here.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

// Expects rgb to hold width * height * 3 packed bytes. Errors take the same setjmp route as in
// decodeJpegInto.
bool encodeJpegInto(const std::vector<std::uint8_t>& rgb, int width, int height, int quality,
                    JpegEncodeState& s) {
    s.cinfo.err = jpeg().std_error(&s.error.base);
    s.error.base.error_exit = jpegErrorExit;
    s.error.base.emit_message = jpegQuiet;
    if (setjmp(s.error.jump)) {
        jpeg().destroy_compress(&s.cinfo);
        return false;
    }
    jpeg().CreateCompress(&s.cinfo, JPEG_LIB_VERSION, sizeof s.cinfo);
    jpeg().mem_dest(&s.cinfo, &s.buffer, &s.size);
    s.cinfo.image_width = static_cast<JDIMENSION>(width);
    s.cinfo.image_height = static_cast<JDIMENSION>(height);
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    // Derives its settings from in_color_space, so it comes after the input fields. It also resets
    // the quality, so set_quality has to follow.
    jpeg().set_defaults(&s.cinfo);
    jpeg().set_quality(&s.cinfo, quality, TRUE);
    jpeg().start_compress(&s.cinfo, TRUE);
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        // Rows are packed: at width 100, row 2 starts at byte 600. The const_cast is needed
        // because libjpeg's row type is not const, although compression only reads the rows.
        auto* row = const_cast<JSAMPLE*>(rgb.data() + std::size_t{s.cinfo.next_scanline} *
                                                          static_cast<std::size_t>(width) * 3);
        jpeg().write_scanlines(&s.cinfo, &row, 1);
    }
    jpeg().finish_compress(&s.cinfo);
    jpeg().destroy_compress(&s.cinfo);
    return true;
}

// JPEG has no alpha channel: lay the picture over black, as a premultiplied buffer would be.
std::vector<std::uint8_t> overBlack(const PixelBuffer& pixels) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(pixels.width) * pixels.height * 3);
    const std::size_t count = rgb.size() / 3;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = pixels.rgba.data() + i * 4;
        // Black adds nothing, so a channel is just colour times alpha. Adding 127 rounds to
        // nearest: 201 at alpha 128 gives (25728 + 127) / 255 = 101, where plain division would
        // give 100.
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = static_cast<std::uint8_t>((p[c] * p[3] + 127) / 255);
    }
    return rgb;
}

// ---- PNG ---------------------------------------------------------------------------------

std::optional<PixelBuffer> decodePng(const Data& bytes, std::int64_t maxPixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Reads only the header, so the dimensions are known before memory for the pixels is set
    // aside.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    // From here image holds libpng state, so the early exits free it, while a successful
    // finish_read releases it on its own. There is no downscaling as for JPEG: one pixel over the
    // limit refuses the picture.
    if (tooLarge(image.width, image.height, std::min(maxPixels, Image::maxDecodedPixels))) {
        png_image_free(&image);
        return std::nullopt;
    }
    // libpng converts palette, grey and 16-bit files to this format, with alpha 255 where the file
    // has no transparency.
    image.format = PNG_FORMAT_RGBA;
    PixelBuffer out(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return out;
}

Data encodePng(const PixelBuffer& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer this call only works out the size. The second call writes the bytes and
    // updates size, to which out is then trimmed.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.rgba.data(), 0, nullptr)) {
        return {};
    }
    Data out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.rgba.data(), 0, nullptr)) {
        return {};
    }
    out.resize(size);
    return out;
}

bool startsWith(const Data& bytes, std::initializer_list<std::uint8_t> signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin());
}

// JPEG or PNG, told apart by their signature.
std::optional<PixelBuffer> decodePixels(const Data& bytes,
                                        std::int64_t maxPixels = Image::maxDecodedPixels) {
    if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) return decodeJpeg(bytes, maxPixels);
    if (startsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        return decodePng(bytes, maxPixels);
    }
    return std::nullopt;
}

// ---- Named images ------------------------------------------------------------------------

// Files tried for a name, with the scale each one implies.
std::vector<std::pair<std::string, double>> candidateFiles(std::string_view name) {
    const std::string n(name);
    std::vector<std::pair<std::string, double>> files{
        {n, n.find("@2x.") != std::string::npos ? 2.0 : 1.0},
        {n + ".png", 1.0},
        {n + "@2x.png", 2.0},
        {n + ".jpg", 1.0},
    };
    if (n.size() > 4 && n.ends_with(".png"))
        files.push_back({n.substr(0, n.size() - 4) + "@2x.png", 2.0});
    return files;
}

// Keeps decoded images until clear(), with no eviction, so their pixels stay in memory. The lock
// covers only the map access: two threads that miss the same key may both decode it, and the later
// store wins.
class NamedImageCache {
public:
    static NamedImageCache& sharedInstance() {
        static NamedImageCache cache;
        return cache;
    }
    ImagePtr find(const std::string& key) {
        std::lock_guard lock(mutex_);
        const auto found = images_.find(key);
        return found == images_.end() ? nullptr : found->second;
    }
    void store(const std::string& key, ImagePtr image) {
        std::lock_guard lock(mutex_);
        images_[key] = std::move(image);
    }
    void clear() {
        std::lock_guard lock(mutex_);
        images_.clear();
    }

private:
    // The callback calls sharedInstance() again, so it must not run before this constructor has
    // returned.
    NamedImageCache() {
        TestReset::add([] { sharedInstance().clear(); });
    }
    std::mutex mutex_;
    std::map<std::string, ImagePtr> images_;
};

}  // namespace

std::filesystem::path bundleResourcesDirectory() {
    // A variable that is set but empty counts as unset. It is read on each call, so a change
    // applies to the next lookup.
    if (const char* configured = std::getenv("DRAPOLIX_RESOURCES"); configured && *configured) {
        return configured;
    }
#ifdef DRAPOLIX_RESOURCES_DIR
    return DRAPOLIX_RESOURCES_DIR;
#else
    return "resources";
#endif
}

// Negative sides become 0, which leaves rgba empty. The pixel count is computed in size_t because
// the product could exceed int.
PixelBuffer::PixelBuffer(int w, int h, Color fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    const std::array<std::uint8_t, 4> bytes{toByte(fill.red), toByte(fill.green), toByte(fill.blue),
                                            toByte(fill.alpha)};
    const std::size_t count = static_cast<std::size_t>(width) * height;
    rgba.resize(count * 4);
    for (std::size_t i = 0; i < count; ++i)
        std::copy(bytes.begin(), bytes.end(), rgba.begin() + i * 4);
}

// Rounds up, less a tiny tolerance for floating-point noise: 33.4 points at scale 2 is 66.8 and
// gives 67, while 320.0000000001 gives 320. NaN and negative results give 0, and the cap of 1e9
// keeps the conversion within int.
int PixelBuffer::extent(double points, double scale) {
    const double pixels = points * scale;
    if (!(pixels > 0)) return 0;
    return static_cast<int>(std::min(std::ceil(pixels - 1e-9), 1e9));
}

double PixelBuffer::validScale(double scale) {
    return scale > 0 && std::isfinite(scale) ? scale : 1;
}

// Takes size as given, without checking it against pixels; withPixels and blank are where the two
// are derived together.
Image::Image(std::string name, Size size, double scale, PixelBuffer pixels, EdgeInsets caps)
    : identity_([] {
          // Relaxed order is enough because the number only has to be unique and no other data is
          // published through it. Counting starts at 1.
          static std::atomic<std::uint64_t> next{1};
          return next.fetch_add(1, std::memory_order_relaxed);
      }()),
      name_(std::move(name)),
      size_(size),
      scale_(PixelBuffer::validScale(scale)),
      pixels_(std::move(pixels)),
      capInsets_(caps) {}

ImagePtr Image::named(std::string_view name) {
    if (name.empty()) return nullptr;
    const std::filesystem::path directory = bundleResourcesDirectory();
    // The folder is part of the key, so after a change of the resources setting a lookup cannot
    // return a picture from the former folder.
    const std::string key = directory.string() + '\n' + std::string(name);
    NamedImageCache& cache = NamedImageCache::sharedInstance();
    if (ImagePtr cached = cache.find(key)) return cached;

    for (const auto& [file, scale] : candidateFiles(name)) {
        const std::filesystem::path path = directory / file;
        std::error_code error;
        // The error_code overload reports a filesystem error as false instead of throwing, so a
        // candidate that cannot be examined is skipped and the next one tried.
        if (!std::filesystem::is_regular_file(path, error)) continue;
        const std::optional<Data> bytes = readFile(path);
        if (!bytes) continue;
        std::optional<PixelBuffer> pixels = decodePixels(*bytes);
        if (!pixels) continue;
        ImagePtr image = withPixels(std::move(*pixels), scale, std::string(name));
        // Stored under the requested name, not the file that matched. Failures are not stored, so
        // a missing name probes the disk again each time.
        cache.store(key, image);
        return image;
    }
    return nullptr;
}

// The size in points follows from the pixels: 200 pixels at scale 2 make 100 points.
ImagePtr Image::withPixels(PixelBuffer pixels, double scale, std::string name) {
    scale = PixelBuffer::validScale(scale);
    const Size size{pixels.width / scale, pixels.height / scale};
    return std::make_shared<const Image>(std::move(name), size, scale, std::move(pixels));
}

// The size stays exactly as asked while the pixels round up: 10.3 points at scale 2 take 21
// pixels, and size() still reports 10.3.
ImagePtr Image::blank(Size points, double scale, Color fill) {
    scale = PixelBuffer::validScale(scale);
    const Size size{std::max(points.width, 0.0), std::max(points.height, 0.0)};
    PixelBuffer pixels(PixelBuffer::extent(size.width, scale),
                       PixelBuffer::extent(size.height, scale), fill);
    return std::make_shared<const Image>(std::string(), size, scale, std::move(pixels));
}

ImagePtr Image::decode(const Data& bytes, double scale, std::int64_t maxPixels) {
    std::optional<PixelBuffer> pixels = decodePixels(bytes, maxPixels);
    if (!pixels) return nullptr;
    return withPixels(std::move(*pixels), scale);
}

Data Image::jpegData(double quality) const {
    if (pixels_.empty()) return {};
    // NaN and negative values become 0. The result is then held to 1..100: 0.8 gives 80 and 0
    // gives 1.
    const double clamped = quality > 0 ? std::min(quality, 1.0) : 0.0;
    const int libjpegQuality = std::max(1, static_cast<int>(std::lround(clamped * 100)));
    const std::vector<std::uint8_t> rgb = overBlack(pixels_);
    auto state = std::make_unique<JpegEncodeState>();
    const bool encoded = encodeJpegInto(rgb, pixels_.width, pixels_.height, libjpegQuality, *state);
    Data out;
    // Copied only on success, because buffer and size are final only after finish_compress.
    if (encoded) out.assign(state->buffer, state->buffer + state->size);
    std::free(state->buffer);
    return out;
}

Data Image::pngData() const {
    if (pixels_.empty()) return {};
    return encodePng(pixels_);
}

// Copies the pixels into a new Image with its own identity, so anything kept by the original's
// identity is not found for this one.
ImagePtr Image::resizable(EdgeInsets caps) const {
    return std::make_shared<const Image>(name_, size_, scale_, pixels_, caps);
}

}  // namespace sys
