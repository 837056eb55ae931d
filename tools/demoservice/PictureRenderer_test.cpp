#include "tools/demoservice/PictureRenderer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace demoservice {
namespace {

// A drawn picture read back into pixels.
class Picture {
public:
    explicit Picture(const std::string& png) : surface_(decode(png), &cairo_surface_destroy) {}

    bool valid() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_.get()); }
    int height() const { return cairo_image_surface_get_height(surface_.get()); }

    struct Rgb {
        int r, g, b;
    };
    Rgb at(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(surface_.get()) +
                                   y * cairo_image_surface_get_stride(surface_.get());
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, row + 4 * x, 4);
        return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                static_cast<int>(pixel & 0xFF)};
    }

    // The share of the pixels within `tolerance` of the colour on every channel.
    double shareNear(Rgb colour, int tolerance) const {
        int near = 0;
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                const Rgb p = at(x, y);
                near += std::abs(p.r - colour.r) <= tolerance &&
                        std::abs(p.g - colour.g) <= tolerance &&
                        std::abs(p.b - colour.b) <= tolerance;
            }
        }
        return static_cast<double>(near) / (width() * height());
    }

private:
    struct Reader {
        const std::string& bytes;
        std::size_t offset = 0;
    };
    static cairo_status_t read(void* closure, unsigned char* data, unsigned int length) {
        auto& reader = *static_cast<Reader*>(closure);
        if (reader.offset + length > reader.bytes.size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, reader.bytes.data() + reader.offset, length);
        reader.offset += length;
        return CAIRO_STATUS_SUCCESS;
    }
    static cairo_surface_t* decode(const std::string& png) {
        Reader reader{png};
        return cairo_image_surface_create_from_png_stream(read, &reader);
    }

    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
};

Picture drawn(const std::string& path) {
    const auto png = PictureRenderer::png(path);
    EXPECT_TRUE(png) << path;
    return Picture(png.value_or(std::string()));
}

// A goods picture shows its garment in the colour its name gives, whatever its number: a
// studio shot, not a tile with the name's letters.
TEST(PictureRendererTest, GoodsShowTheirGarmentInTheNamedColour) {
    struct Case {
        const char* path;
        Picture::Rgb colour;
    };
    for (const Case& c : {Case{"goods/30018_polo-navy.png", {0x2B, 0x3D, 0x5E}},
                          Case{"goods/30034_chinos-olive.png", {0x6B, 0x74, 0x47}},
                          Case{"goods/30012_hoodie-khaki.png", {0xC4, 0xAD, 0x86}},
                          Case{"goods/30068_backpack-black.png", {0x2A, 0x2B, 0x2F}}}) {
        const Picture picture = drawn(c.path);
        ASSERT_TRUE(picture.valid()) << c.path;
        EXPECT_GT(picture.shareNear(c.colour, 36), 0.1) << c.path;
    }
    EXPECT_EQ(PictureRenderer::png("goods/30001_tee-white.png"),
              PictureRenderer::png("goods/cat101_tee-white.png"))
        << "the picture shows the garment, not its number";
}

// A person's avatar is a face: skin in its middle, the ground round it.
TEST(PictureRendererTest, AvatarsShowAFace) {
    for (const char* path : {"avatar/1001_man.png", "avatar/2001_woman.png", "avatar/3001.png"}) {
        const Picture picture = drawn(path);
        ASSERT_TRUE(picture.valid()) << path;
        const Picture::Rgb face = picture.at(picture.width() / 2, picture.height() * 45 / 100);
        EXPECT_TRUE(face.r > 200 && face.r > face.g && face.g > face.b)
            << path << ": " << face.r << " " << face.g << " " << face.b;
    }
}

// Every kind draws something for any well-formed name, also one whose word it does not know.
TEST(PictureRendererTest, EveryKindDrawsAnyWellFormedName) {
    struct Case {
        const char* path;
        int width, height;
    };
    for (const Case& c :
         {Case{"avatar/shop_shop.png", 200, 200}, Case{"photo/kind7_british.png", 300, 400},
          Case{"photo/x_unknown.png", 300, 400}, Case{"goods/pool_nine.png", 400, 400},
          Case{"goods/brand3_brand.png", 400, 400}, Case{"poster/spring_SALE.png", 640, 320},
          Case{"poster/whatever.png", 640, 320}, Case{"promo/spring_SALE.png", 448, 532},
          Case{"promo/whatever.png", 448, 532}}) {
        const Picture picture = drawn(c.path);
        ASSERT_TRUE(picture.valid()) << c.path;
        EXPECT_EQ(picture.width(), c.width) << c.path;
        EXPECT_EQ(picture.height(), c.height) << c.path;
    }
}

// The pop-up's card (224 x 266 points) shows the promotion whole: the picture has its shape,
// its look above and its pink band of words across the bottom, inside the picture.
TEST(PictureRendererTest, ThePromotionCardIsUprightWithItsWordsOnABandBelowItsLook) {
    const Picture card = drawn("promo/spring_SALE.png");
    ASSERT_TRUE(card.valid());
    EXPECT_EQ(card.width() * 266, card.height() * 224);
    int pinkRows = 0;
    int firstPinkRow = card.height();
    for (int y = 0; y < card.height(); ++y) {
        const Picture::Rgb left = card.at(2, y);
        const Picture::Rgb right = card.at(card.width() - 3, y);
        const bool pink = left.r > 230 && left.g < 110 && left.b > 120 && left.b < 170 &&
                          right.r > 230 && right.g < 110;
        if (pink) {
            ++pinkRows;
            firstPinkRow = std::min(firstPinkRow, y);
        }
    }
    EXPECT_GT(firstPinkRow, card.height() / 2) << "the band lies below the look";
    EXPECT_EQ(pinkRows, card.height() - firstPinkRow) << "and reaches the bottom edge";
    // White words on the band, away from its edges.
    int white = 0;
    for (int y = firstPinkRow; y < card.height(); ++y) {
        for (int x = card.width() / 8; x < card.width() * 7 / 8; ++x) {
            const Picture::Rgb p = card.at(x, y);
            if (p.r > 240 && p.g > 240 && p.b > 240) ++white;
        }
    }
    EXPECT_GT(white, 500);
}

}  // namespace
}  // namespace demoservice
