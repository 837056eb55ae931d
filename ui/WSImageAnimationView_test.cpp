/*
 * Serves pictures of different sizes from a fake service, so that the width of the shown image
 * tells which one it is. The service decides when a picture arrives and the test clock decides
 * when the cycle moves, which lets the tests check the view before, during and after the arrivals.
 */
#include "ui/WSImageAnimationView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Animation.h"
#include "platform/uikit/ImageView.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

class WSImageAnimationViewTest : public testing::SandboxTest {
protected:
    std::string url(const std::string& path) const { return service.baseUrl() + path; }
    // Replies with a black square PNG whose side identifies it. The path must carry the "-w640"
    // suffix that the view adds to its addresses.
    void serve(const std::string& path, int side) {
        const sys::Data bytes =
            sys::Image::withPixels(sys::PixelBuffer(side, side, sys::Color::black()))->pngData();
        service.reply("GET", path, std::string(bytes.begin(), bytes.end()), 200, "image/png");
    }
    // Gives 0 while no picture is shown.
    static double sideShown(const WSImageAnimationView& view) {
        const auto image = view.imageView()->image();
        return image ? image->size().width : 0;
    }
    testing::FakeService service;
};

TEST_F(WSImageAnimationViewTest, CyclesThroughThePicturesThatArrived) {
    serve("/1.jpg-w640", 1);
    serve("/2.jpg-w640", 2);
    // Holding the second reply fixes the order of arrival and leaves a phase with a single
    // picture.
    service.hold("GET", "/2.jpg-w640");
    // Nothing is served for the third address, so the cycle runs over two pictures out of three
    // addresses.
    const auto view = sys::View::make<WSImageAnimationView>(
        sys::Rect{5, 5, 100, 100},
        std::vector<std::string>{url("/1.jpg"), url("/2.jpg"), url("/3.jpg")});
    EXPECT_EQ(view->imageView()->frame(), (sys::Rect{5, 5, 100, 100}));
    view->startAnimation();
    // No picture yet: a tick does nothing.
    clock().advance(4);
    EXPECT_EQ(view->imageView()->alpha(), 1);

    ASSERT_TRUE(loop().runUntil([&] { return view->images().size() == 1; }));
    EXPECT_EQ(sideShown(*view), 1) << "the first arrival shows at once";
    // One picture: each tick fades out and back in to it.
    clock().advance(4);
    // The tick at second 8 sets the alpha to 0 at once as the model value; the fade back starts
    // half a second later.
    EXPECT_EQ(view->imageView()->alpha(), 0);
    clock().advance(0.5);
    EXPECT_EQ(view->imageView()->alpha(), 1);
    EXPECT_EQ(sideShown(*view), 1);

    service.release("GET", "/2.jpg-w640");
    ASSERT_TRUE(loop().runUntil([&] { return view->images().size() == 2; }));
    // A later arrival only joins the list; the picture on show stays until the cycle reaches it.
    EXPECT_EQ(sideShown(*view), 1);
    std::vector<double> shown;
    for (int tick = 0; tick < 3; ++tick) {
        // The clock stands at 8.5, so each step of 4 ends exactly when a fade out completes and
        // the picture is swapped. The single-picture tick wrapped position_ to 0, which gives 1,
        // 2, 1.
        clock().advance(4);
        shown.push_back(sideShown(*view));
    }
    EXPECT_EQ(shown, (std::vector<double>{1, 2, 1}));
}

TEST_F(WSImageAnimationViewTest, EachViewKeepsItsOwnPlaceInTheCycle) {
    serve("/1.jpg-w640", 1);
    serve("/2.jpg-w640", 2);
    const std::vector<std::string> urls{url("/1.jpg"), url("/2.jpg")};
    const auto first = sys::View::make<WSImageAnimationView>(sys::Rect{0, 0, 50, 50}, urls);
    ASSERT_TRUE(loop().runUntil([&] { return first->images().size() == 2; }));
    first->startAnimation();
    // The first step shows the first arrival and the second step the second, with the swaps at 4.5
    // and 8.5 seconds.
    clock().advance(4.5);
    clock().advance(4.5);
    const double before = sideShown(*first);
    const auto second = sys::View::make<WSImageAnimationView>(sys::Rect{0, 0, 50, 50}, urls);
    // This brings the clock to 12.5, the moment of the third swap. The two pictures may arrive in
    // either order, so the test asks for a change and not for a certain size.
    clock().advance(3.5);
    EXPECT_NE(sideShown(*first), before) << "the first view goes on with its own cycle";
}

TEST_F(WSImageAnimationViewTest, OneAddressNeverCycles) {
    serve("/1.jpg-w640", 1);
    const auto view = sys::View::make<WSImageAnimationView>(
        sys::Rect{0, 0, 50, 50}, std::vector<std::string>{url("/1.jpg")});
    ASSERT_TRUE(loop().runUntil([&] { return view->images().size() == 1; }));
    view->startAnimation();
    clock().advance(4);
    // A running cycle would have set the alpha to 0 at this moment.
    EXPECT_EQ(view->imageView()->alpha(), 1);
}

}  // namespace
