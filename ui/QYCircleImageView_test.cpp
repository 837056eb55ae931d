/*
 * Checks the round picture view by its geometry, by the pixels it draws and by the downloads it
 * follows. Drawing tests paint onto a canvas and read single pixels back. Loading tests use a fake
 * service that can hold a reply, which lets them change the view or end the session while a
 * picture is on its way. Each served picture has its own side length where it matters, so the size
 * of the shown image tells which one arrived.
 */
#include "ui/QYCircleImageView.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/BitmapContext.h"
#include "platform/uikit/ImageProcessing.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

const sys::Color kRed = sys::Color::rgb255(255, 0, 0);
const sys::Color kWhite = sys::Color::whiteColor();

sys::ImagePtr picture(int width, int height, sys::Color colour) {
    // One flat colour, so any pixel of the picture can stand for the whole.
    return sys::Image::withPixels(sys::PixelBuffer(width, height, colour));
}

// The pixel at (x, y) points of a canvas of scale 1, as 0..255 components.
std::array<int, 4> pixelAt(const sys::BitmapContext& canvas, int x, int y) {
    const std::uint8_t* p = canvas.pixels().at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

class QYCircleImageViewTest : public testing::SandboxTest {
protected:
    std::string url(const std::string& path) const { return service.baseUrl() + path; }
    void servePng(const std::string& path, int side) {
        const sys::Data bytes = picture(side, side, kRed)->pngData();
        // The reply must be registered before a view asks for the path.
        service.reply("GET", path, std::string(bytes.begin(), bytes.end()), 200, "image/png");
    }
    testing::FakeService service;
};

TEST_F(QYCircleImageViewTest, TheViewIsASquare) {
    const auto byRadius = sys::View::make<QYCircleImageView>(20.0);
    EXPECT_EQ(byRadius->frame(), (sys::Rect{0, 0, 40, 40}));
    EXPECT_EQ(byRadius->contentMode(), sys::ContentMode::ScaleAspectFill);
    const auto byFrame = sys::View::make<QYCircleImageView>(sys::Rect{5, 6, 60, 40});
    // From 60 x 40 the shorter side is kept, and the origin stays at (5, 6).
    EXPECT_EQ(byFrame->frame(), (sys::Rect{5, 6, 40, 40}));
    EXPECT_EQ(byFrame->backgroundColor(), sys::Color::clear());
}

TEST_F(QYCircleImageViewTest, APictureFillsTheViewByItsShorterSide) {
    struct Case {
        sys::Size picture;
        sys::Rect drawn;
    };
    // 200 x 100 in a 50-point square is drawn 50 x 200 / 100 = 100 wide, so it starts at (50 -
    // 100) / 2 = -25. For 3 x 2 the width is 75 and the offset -12.5, which rounds down to -13.
    for (const Case& c : {Case{{200, 100}, {-25, 0, 100, 50}}, Case{{100, 200}, {0, -25, 50, 100}},
                          Case{{80, 80}, {0, 0, 50, 50}}, Case{{3, 2}, {-13, 0, 75, 50}}}) {
        EXPECT_EQ(QYCircleImageView::pictureRect(c.picture, {50, 50}), c.drawn)
            << c.picture.width << "x" << c.picture.height;
    }
}

TEST_F(QYCircleImageViewTest, DrawsThePictureInsideTheRing) {
    const auto view = sys::View::make<QYCircleImageView>(25.0);
    view->setImage(picture(200, 100, kRed));
    view->setBorderWidth(4);
    view->setBorderColor(kWhite);
    sys::BitmapContext canvas({50, 50});
    view->drawRect(canvas, view->bounds());
    // With radius 25 and a ring of 4, the picture's circle has radius 21 and the ring covers 21 to
    // 25. The centre is therefore red, and (25, 1), some 23.5 from the centre, lies on the ring.
    // The corner pixel is about 33 away, outside both.
    EXPECT_EQ(pixelAt(canvas, 25, 25), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(canvas, 25, 1), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(canvas, 1, 1)[3], 0) << "outside the circle nothing is drawn";

    // Unclipped: a square picture and no ring.
    view->setDisableClip(true);
    // Each drawing gets a fresh canvas, since pixels from the one before would otherwise remain
    // where nothing is drawn.
    sys::BitmapContext square({50, 50});
    view->drawRect(square, view->bounds());
    EXPECT_EQ(pixelAt(square, 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(square, 25, 1), (std::array<int, 4>{255, 0, 0, 255}));

    // A clear ring is not drawn.
    view->setDisableClip(false);
    view->setBorderColor(sys::Color::clear());
    sys::BitmapContext clearRing({50, 50});
    view->drawRect(clearRing, view->bounds());
    // The width of 4 still keeps the picture 4 points inside the edge, so without a visible ring
    // this pixel stays empty.
    EXPECT_EQ(pixelAt(clearRing, 25, 1)[3], 0);
}

TEST_F(QYCircleImageViewTest, SnapshotsShowTheCircle) {
    const auto view = sys::View::make<QYCircleImageView>(25.0);
    const auto before = view->displayGeneration();
    view->setImage(picture(10, 10, kRed));
    EXPECT_GT(view->displayGeneration(), before) << "a new picture asks for a redraw";
    // At scale 1 a pixel has the same coordinates as a point: (25, 25) is the centre and (1, 1)
    // lies outside the circle.
    const sys::ImagePtr shot = sys::snapshotImage(*view, 1);
    ASSERT_NE(shot, nullptr);
    const std::uint8_t* centre = shot->pixels().at(25, 25);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[3], 255);
    EXPECT_EQ(shot->pixels().at(1, 1)[3], 0);
}

TEST_F(QYCircleImageViewTest, LoadsTheUrlOverThePlaceholder) {
    servePng("/face.png", 12);
    const auto view = sys::View::make<QYCircleImageView>(20.0);
    const sys::ImagePtr placeholder = picture(1, 1, kWhite);
    view->setImageWithUrl(url("/face.png"), placeholder);
    EXPECT_EQ(view->image(), placeholder);
    // The placeholder is compared by pointer, so the wait ends as soon as another image object
    // takes its place.
    ASSERT_TRUE(loop().runUntil([&] { return view->image() != placeholder; }));
    EXPECT_EQ(view->image()->size(), (sys::Size{12, 12}));

    // An empty URL without a placeholder clears the picture and asks for nothing: the count below
    // still holds just the first request.
    view->setImageWithUrl("", nullptr);
    EXPECT_EQ(view->image(), nullptr);
    loop().runUntilIdle();
    EXPECT_EQ(service.requestCount(), 1u);
}

// What is set last stays: a late picture of an earlier URL never replaces another URL's picture
// or a local one.
TEST_F(QYCircleImageViewTest, AReusedAvatarShowsOnlyWhatWasSetLast) {
    servePng("/second.png", 9);
    struct Case {
        const char* name;
        std::function<void(QYCircleImageView&)> setLast;
    };
    const Case cases[] = {
        {"another URL",
         [&](QYCircleImageView& v) { v.setImageWithUrl(url("/second.png"), nullptr); }},
        {"a local picture", [](QYCircleImageView& v) { v.setImage(picture(9, 9, kWhite)); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's first picture is its own, so none comes from the cache.
        const std::string first = "/first" + std::to_string(++round) + ".png";
        servePng(first, 3);
        service.hold("GET", first);
        const auto view = sys::View::make<QYCircleImageView>(20.0);
        view->setImageWithUrl(url(first), nullptr);
        // The first request has to be waiting at the service before the view is changed, or the
        // case would not test a download under way.
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", first) == 1; }));
        c.setLast(*view);
        // The view had no picture so far, so anything it shows now was set last. The local picture
        // is there at once, the other URL's has to load.
        ASSERT_TRUE(loop().runUntil([&] { return view->image() != nullptr; }));
        // Released only when the last picture is in place, so the first one really is late.
        service.release("GET", first);
        bool firstDone = false;
        // Asks for the first picture again as a signal: when this callback runs, the held reply
        // has come through, and a wrong replacement would show by the time the loop is idle.
        sys::ImageDownloader::shared().downloadImage(
            url(first), sys::ImageDownloadOptions::RetryFailed,
            sys::unbound([&](sys::ImagePtr, const std::optional<sys::Error>&, sys::ImageCacheType,
                             bool, const std::string&) { firstDone = true; }));
        ASSERT_TRUE(loop().runUntil([&] { return firstDone; }));
        loop().runUntilIdle();
        // The first picture is 3 x 3 and both last ones are 9 x 9, so the size shows which one
        // stayed.
        EXPECT_EQ(view->image()->size(), (sys::Size{9, 9}));
    }
}

// A round avatar asked under one man's session shows nothing once that session has ended: his
// picture never comes into a view that outlived his session, before the next person's eyes.
TEST_F(QYCircleImageViewTest, APictureThatComesAfterItsSessionEndedShowsNothing) {
    int round = 0;
    for (const accounttest::SessionCase& c :
         accounttest::sessionCases([&] { accounttest::signInAs("1002"); })) {
        SCOPED_TRACE(c.name);
        accounttest::signInAs("1001");
        // A new path for each case keeps a picture cached by an earlier case from answering at
        // once, before the session changes.
        const std::string path = "/his" + std::to_string(++round) + ".png";
        servePng(path, 5);
        service.hold("GET", path);
        const auto view = sys::View::make<QYCircleImageView>(20.0);
        // No placeholder, so a picture in the view can only be the downloaded one.
        view->setImageWithUrl(url(path), nullptr);
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", path) == 1; }));
        // The session changes, or not, while the reply is still held.
        c.meanwhile();
        service.release("GET", path);
        bool done = false;
        sys::ImageDownloader::shared().downloadImage(
            url(path), sys::ImageDownloadOptions::RetryFailed,
            sys::unbound([&](sys::ImagePtr, const std::optional<sys::Error>&, sys::ImageCacheType,
                             bool, const std::string&) { done = true; }));
        ASSERT_TRUE(loop().runUntil([&] { return done; }));
        loop().runUntilIdle();
        // Where the session stands the picture must show, which proves that the download itself
        // works. Elsewhere the view must stay empty.
        EXPECT_EQ(view->image() != nullptr, c.stands);
        // The next case signs in afresh, so this one's user has to go first.
        UserCenter::sharedInstance().logout();
    }
}

}  // namespace
