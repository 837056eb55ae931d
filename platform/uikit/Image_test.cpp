/*
 * Checks that images survive encoding and decoding, that bad bytes give no image, and that sizes
 * in points follow from pixels and scale. Generated pictures go through the JPEG and PNG encoders
 * and back, with a tolerance for JPEG and none for PNG. Colour types that the image class is not
 * asked to write here come straight from libpng. Tests of named images write real files to a
 * sandbox folder and point an environment variable at it.
 */
#include "platform/uikit/Image.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testing/SandboxTest.h"

namespace sys {
namespace {

// A picture with smooth gradients and flat blocks, the kind of content JPEG keeps well.
PixelBuffer pattern(int width, int height) {
    PixelBuffer pixels(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.at(x, y);
            // Runs from 0 at the left edge to 255 at the right. The division needs a width of at
            // least 2, and the line below a height of at least 2.
            p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
            // Flat blocks of 16 x 16 pixels in a chequered pattern.
            p[2] = (x / 16 + y / 16) % 2 ? 200 : 40;
            p[3] = 255;
        }
    }
    return pixels;
}

// Averages over every byte, alpha included. Both buffers must be of the same size, as only the
// first one's length bounds the loop.
double meanAbsoluteDifference(const PixelBuffer& a, const PixelBuffer& b) {
    double total = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) total += std::abs(a.rgba[i] - b.rgba[i]);
    return total / static_cast<double>(a.rgba.size());
}

// PNG bytes of `values` (bytes per pixel as the format says) written by libpng itself.
Data writePng(png_uint_32 format, int width, int height, const std::vector<std::uint8_t>& values,
              const std::vector<std::uint8_t>& colormap = {}) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    // Three bytes make one RGB entry, so 6 bytes are 2 entries; without a colour map this is 0.
    image.colormap_entries = static_cast<png_uint_32>(colormap.size() / 3);
    png_alloc_size_t size = 0;
    const void* map = colormap.empty() ? nullptr : colormap.data();
    // With no memory given, libpng only reports the size needed. The second call writes into a
    // buffer of that size and sets the size to what it used.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, values.data(), 0, map));
    Data bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, values.data(), 0, map));
    bytes.resize(size);
    return bytes;
}

void writeFile(const std::filesystem::path& path, const Data& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

TEST(ImageTest, JpegRoundTripKeepsSizeAndPixelsClose) {
    const ImagePtr original = Image::withPixels(pattern(64, 48), 2);
    const Data best = original->jpegData(1.0);
    const Data worst = original->jpegData(0.0);
    ASSERT_FALSE(best.empty());
    // Checks that the quality setting has an effect: the lowest must give fewer bytes than the
    // highest.
    EXPECT_LT(worst.size(), best.size());

    const ImagePtr decoded = Image::decode(original->jpegData(0.9), 2);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->pixels().width, 64);
    EXPECT_EQ(decoded->pixels().height, 48);
    // 64 x 48 pixels at a scale of 2 are 32 x 24 points. JPEG data carries no scale here, so it is
    // passed to the decoder.
    EXPECT_EQ(decoded->size(), (Size{32, 24}));
    EXPECT_LT(meanAbsoluteDifference(decoded->pixels(), original->pixels()), 3.0);
}

TEST(ImageTest, JpegLaysTransparencyOverBlack) {
    // White with no opacity: a decoder result near white would mean that the hidden colour had
    // leaked through.
    const ImagePtr clear = Image::withPixels(PixelBuffer(16, 16, Color::rgba(1, 1, 1, 0)));
    const ImagePtr decoded = Image::decode(clear->jpegData(1.0));
    ASSERT_NE(decoded, nullptr);
    const std::uint8_t* p = decoded->pixels().at(8, 8);
    // The three channels together may be off by 6, since even the best quality loses a little.
    EXPECT_LE(p[0] + p[1] + p[2], 6);
    EXPECT_EQ(p[3], 255);
}

TEST(ImageTest, PngOfEveryColourTypeDecodesToRgba) {
    // 2 x 1 pictures: a dark and a light pixel in each format.
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<std::uint8_t> values;
        std::vector<std::uint8_t> colormap;
        std::array<std::uint8_t, 8> expected;
    };
    // Formats without alpha must come out with 255. In the palette case the values are indices,
    // not colours: 1 picks {60, 70, 80} and 0 picks {9, 8, 7}, so the entries come out in reverse
    // order.
    const Case cases[] = {
        {"grey", PNG_FORMAT_GRAY, {10, 250}, {}, {10, 10, 10, 255, 250, 250, 250, 255}},
        {"grey+alpha",
         PNG_FORMAT_GA,
         {10, 128, 250, 255},
         {},
         {10, 10, 10, 128, 250, 250, 250, 255}},
        {"rgb", PNG_FORMAT_RGB, {1, 2, 3, 200, 100, 50}, {}, {1, 2, 3, 255, 200, 100, 50, 255}},
        {"palette",
         PNG_FORMAT_RGB_COLORMAP,
         {1, 0},
         {9, 8, 7, 60, 70, 80},
         {60, 70, 80, 255, 9, 8, 7, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImagePtr image = Image::decode(writePng(c.format, 2, 1, c.values, c.colormap));
        ASSERT_NE(image, nullptr);
        // Two pixels of four bytes. The comparison below reads eight, so this has to hold first.
        ASSERT_EQ(image->pixels().rgba.size(), 8u);
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), image->pixels().rgba.begin()));
    }
}

TEST(ImageTest, PngDataRoundTripIsExact) {
    PixelBuffer pixels = pattern(20, 10);
    // A fully transparent pixel must keep its colour, and a partly transparent one its exact
    // values. Multiplying colours by alpha on the way would lose both.
    pixels.at(3, 4)[3] = 0;
    pixels.at(5, 6)[3] = 77;
    const ImagePtr decoded = Image::decode(Image::withPixels(pixels)->pngData());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->pixels().rgba, pixels.rgba);
}

TEST(ImageTest, UndecodableBytesGiveNone) {
    const Data png = Image::withPixels(pattern(32, 32))->pngData();
    const Data jpeg = Image::withPixels(pattern(32, 32))->jpegData(0.8);
    // A real picture whose frame header claims 60000 x 60000 pixels (14 GB decoded).
    Data hugeJpeg = jpeg;
    // Finds the baseline frame header, marker FF C0. Two length bytes and one precision byte
    // follow it, then the height at i + 5 and the width at i + 7, high byte first. 0xEA60 is
    // 60000.
    for (std::size_t i = 0; i + 8 < hugeJpeg.size(); ++i) {
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {
            hugeJpeg[i + 5] = hugeJpeg[i + 7] = 0xEA;
            hugeJpeg[i + 6] = hugeJpeg[i + 8] = 0x60;
            break;
        }
    }
    Data scrambledJpeg = jpeg;
    // Leaves the first two bytes alone, so the data still starts like a JPEG and has to fail
    // further in.
    for (std::size_t i = 2; i < 200 && i < scrambledJpeg.size(); ++i) scrambledJpeg[i] ^= 0x5A;
    struct Case {
        const char* name;
        Data bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"jpeg signature only", {0xFF, 0xD8, 0xFF}},
        {"jpeg with scrambled header", scrambledJpeg},
        {"jpeg claiming a huge picture", hugeJpeg},
        {"png signature then garbage", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3}},
        {"truncated png", Data(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Image::decode(c.bytes), nullptr);
    }
}

TEST(ImageTest, CameraSizedPicturesDecodeWholeAndDownscaledWithinALimit) {
    const Data camera =
        Image::withPixels(PixelBuffer(3264, 2448, Color::whiteColor()))->jpegData(0.5);
    // Without a limit given, a picture of almost 8 million pixels must decode at full size.
    const ImagePtr whole = Image::decode(camera);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->pixels().width, 3264);
    EXPECT_EQ(whole->pixels().height, 2448);
    // The download limit brings each side down by half. At a scale of 2, the 1632 pixels are then
    // 816 points.
    const ImagePtr downloaded = Image::decode(camera, 2, Image::maxDownloadedPixels);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->pixels().width, 1632);
    EXPECT_EQ(downloaded->pixels().height, 1224);
    EXPECT_EQ(downloaded->size().width, 816);
    // An eighth of each side is 408 x 306 = 124848 pixels, still above the 10000 allowed.
    EXPECT_EQ(Image::decode(camera, 1, 100 * 100), nullptr);  // not even an eighth fits

    // A PNG is decoded whole or not at all.
    const Data png = Image::withPixels(PixelBuffer(20, 10))->pngData();
    // 20 x 10 is 200 pixels: a limit of 199 refuses the picture and exactly 200 lets it in.
    EXPECT_EQ(Image::decode(png, 1, 199), nullptr);
    EXPECT_TRUE(Image::decode(png, 1, 200));
}

TEST(ImageTest, BlankAndPixelImagesMeasureInPoints) {
    struct Case {
        Size points;
        double scale;
        int pixelWidth, pixelHeight;
    };
    // Half a point still gets a whole pixel, a scale of 0 counts as 1, and a negative side gives 0
    // pixels.
    for (const Case& c : {Case{{100, 50}, 2, 200, 100}, Case{{0.5, 10}, 1, 1, 10},
                          Case{{10, 10}, 0, 10, 10}, Case{{-3, 4}, 1, 0, 4}}) {
        const ImagePtr image = Image::blank(c.points, c.scale, Color::black());
        EXPECT_EQ(image->pixels().width, c.pixelWidth);
        EXPECT_EQ(image->pixels().height, c.pixelHeight);
    }
    const ImagePtr image = Image::withPixels(PixelBuffer(30, 12), 3, "x");
    EXPECT_EQ(image->size(), (Size{10, 4}));
    EXPECT_EQ(image->name(), "x");
    const ImagePtr stretchable = image->resizable({1, 2, 3, 4});
    EXPECT_EQ(stretchable->capInsets(), (EdgeInsets{1, 2, 3, 4}));
    // Cap insets say how a picture stretches; they leave its natural size alone.
    EXPECT_EQ(stretchable->size(), image->size());
    EXPECT_TRUE(Image::withPixels(PixelBuffer())->jpegData(1).empty());
}

// Gives each test a resource folder of its own inside the sandbox. The lookup finds it through an
// environment variable, so a test only has to add files and ask for them by name.
class NamedImageTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        resources_ = sandbox() / "resources";
        std::filesystem::create_directories(resources_);
        ::setenv("DRAPOLIX_RESOURCES", resources_.c_str(), 1);
    }
    // The environment belongs to the whole process, so the variable is removed before the sandbox
    // it points into is torn down.
    void TearDown() override {
        ::unsetenv("DRAPOLIX_RESOURCES");
        SandboxTest::TearDown();
    }
    void add(const std::string& file, const Data& bytes) { writeFile(resources_ / file, bytes); }

    std::filesystem::path resources_;
};

TEST_F(NamedImageTest, ResolvesNamesToNaturalSizes) {
    add("plain.png", Image::withPixels(pattern(8, 6))->pngData());
    add("icon@2x.png", Image::withPixels(pattern(20, 10))->pngData());
    add("photo.jpg", Image::withPixels(pattern(16, 12))->jpegData(0.8));
    add("raw", Image::withPixels(pattern(4, 4))->pngData());
    add("broken.png", {1, 2, 3});
    struct Case {
        const char* name;
        bool found;
        Size size;
        double scale;
    };
    // The extension may be left out, and "@2x" in a file name sets the scale: 20 x 10 pixels
    // become 10 x 5 points. A file that exists but does not decode counts as not found, like a
    // missing one.
    const Case cases[] = {
        {"plain", true, {8, 6}, 1},     {"plain.png", true, {8, 6}, 1}, {"icon", true, {10, 5}, 2},
        {"icon.png", true, {10, 5}, 2}, {"photo", true, {16, 12}, 1},   {"raw", true, {4, 4}, 1},
        {"missing", false, {}, 0},      {"broken", false, {}, 0},       {"", false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImagePtr image = Image::named(c.name);
        ASSERT_EQ(image != nullptr, c.found);
        // For names that should not resolve, the check above is the whole test.
        if (!image) continue;
        EXPECT_EQ(image->size(), c.size);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->name(), c.name);
    }
}

TEST_F(NamedImageTest, DecodedNamedImagesAreCached) {
    add("badge.png", Image::withPixels(pattern(8, 8))->pngData());
    const ImagePtr first = Image::named("badge");
    ASSERT_NE(first, nullptr);
    // With the file gone, the second lookup can only succeed from memory, and it must return the
    // same object.
    std::filesystem::remove(resources_ / "badge.png");
    EXPECT_EQ(Image::named("badge"), first);
}

}  // namespace
}  // namespace sys
