/*
 * Drives the banner with a controlled clock and checks its offsets, page reports, taps and picture
 * loading. The fixture's blocks collect the reported pages and taps in two lists. Scroll
 * animations finish only as the clock advances, so most tests first let 0.3 seconds pass to get
 * the opening scroll, and its report of page 0, out of the way.
 */
#include "ui/WSRotateView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/net/WebImage.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/PageControl.h"
#include "platform/uikit/Window.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"
#include "ui/GlobalConfig.h"
#include "ui/UrlImageCache.h"

namespace {

// Offsets are checked as multiples of this width: one width is the first entry, since a copy comes
// before it.
constexpr double kWidth = 300;

class WSRotateViewTest : public testing::SandboxTest {
protected:
    // The scroll block can be set after the banner is made and still hear the opening page,
    // because that scroll ends only when the clock moves. The empty placeholder name leaves the
    // pictures without an image until one is loaded.
    std::shared_ptr<WSRotateView> banner(std::vector<std::string> entries) {
        auto view = sys::View::make<WSRotateView>(
            sys::Rect{0, 0, kWidth, 150}, sys::EdgeInsets{}, std::move(entries), "",
            [this](std::int64_t page) { taps.push_back(page); });
        view->setScrollBlock([this](std::int64_t page) { pages.push_back(page); });
        return view;
    }
    static double offset(const WSRotateView& view) { return view.scrollView()->contentOffset().x; }
    // Picks the image views out of the scroll view in page order, copies included.
    static std::vector<std::shared_ptr<sys::ImageView>> pictures(const WSRotateView& view) {
        std::vector<std::shared_ptr<sys::ImageView>> out;
        for (const auto& subview : view.scrollView()->subviews()) {
            if (auto picture = std::dynamic_pointer_cast<sys::ImageView>(subview)) {
                out.push_back(picture);
            }
        }
        return out;
    }

    std::vector<std::int64_t> pages;
    std::vector<std::int64_t> taps;
};

TEST_F(WSRotateViewTest, ThreePicturesAreFramedByCopiesOfTheirEnds) {
    const auto view = banner({"A", "B", "C"});
    EXPECT_EQ(view->dataArray(), (std::vector<std::string>{"C", "A", "B", "C", "A"}));
    EXPECT_EQ(view->scrollView()->contentSize(), (sys::Size{5 * kWidth, 150}));
    // The offset already has its final value here, although the end of the animation hasn't been
    // reported yet.
    EXPECT_EQ(offset(*view), kWidth);
    EXPECT_EQ(view->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(view->pageControl()->frame(), (sys::Rect{100, 130, 100, 20}));
    EXPECT_TRUE(view->pageControl()->showsDots());
    clock().advance(0.3);
    EXPECT_EQ(pages, (std::vector<std::int64_t>{0})) << "the opening scroll ends on page 0";
}

TEST_F(WSRotateViewTest, TurningEveryThreeSecondsWrapsFromTheLastToTheFirst) {
    const auto view = banner({"A", "B", "C"});
    clock().advance(0.3);
    view->startAutoRotate();
    view->startAutoRotate();  // replaces the running timer: still one turn per 3 s
    // Three seconds bring the first turn and the extra 0.3 lets its animation end, so each later
    // step of 3 seconds also lands just after a finished turn.
    clock().advance(3.3);
    EXPECT_EQ(offset(*view), 2 * kWidth);
    clock().advance(3);
    EXPECT_EQ(offset(*view), 3 * kWidth);
    clock().advance(3);
    EXPECT_EQ(offset(*view), kWidth) << "the copy of A jumps back to the first A";
    EXPECT_EQ(pages, (std::vector<std::int64_t>{0, 1, 2, 0}));
    view->stopAutoRotate();
    // Time for two more turns passes, and the four reports must stay four.
    clock().advance(6);
    EXPECT_EQ(pages.size(), 4u);
}

TEST_F(WSRotateViewTest, DraggingBackFromTheFirstLandsOnTheLast) {
    const auto view = banner({"A", "B", "C"});
    clock().advance(0.3);
    const auto scroll = view->scrollView();
    scroll->beginDrag();
    // Moves the offset from 300 to 100, nearer to the copy at 0 than to the first entry, and the
    // banner then jumps from that copy to the real C at 900.
    scroll->dragBy(200, 0);
    scroll->endDrag();  // pages back to the copy of C
    clock().advance(0.5);
    EXPECT_EQ(view->pageControl()->currentPage(), 2);
    EXPECT_EQ(offset(*view), 3 * kWidth);
}

TEST_F(WSRotateViewTest, OneEntryIsOnePageThatNeverTurns) {
    const auto view = banner({"A"});
    EXPECT_EQ(view->dataArray(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(offset(*view), 0);
    EXPECT_FALSE(view->pageControl()->showsDots());
    view->startAutoRotate();
    clock().advance(10);
    EXPECT_EQ(offset(*view), 0);
    // Even the opening scroll reports nothing here, because scrollEnded ignores banners with fewer
    // than two entries.
    EXPECT_TRUE(pages.empty());

    const auto empty = banner({});
    // An empty banner has no scroll view at all, yet it can be filled later: A and B become the
    // four pages B, A, B, A.
    EXPECT_EQ(empty->scrollView(), nullptr);
    empty->setDataArray({"A", "B"});
    EXPECT_EQ(empty->dataArray().size(), 4u);
}

TEST_F(WSRotateViewTest, WebAddressesLoadAtHeight450AndOtherEntriesAreBundleImages) {
    testing::FakeService service;
    const sys::Data bytes =
        sys::Image::withPixels(sys::PixelBuffer(4, 4, sys::Color::black()))->pngData();
    // The reply is registered under the suffixed path, so the picture arrives only if the banner
    // asks for the "-h450" size.
    service.reply("GET", "/a.jpg-h450", std::string(bytes.begin(), bytes.end()), 200, "image/png");
    UrlImageCache::installAsSharedCache();
    const auto view = banner({service.baseUrl() + "/a.jpg", "LoadingCircel", "no-such-image"});
    const auto shown = pictures(*view);
    // Three entries and two copies; indexes 1 to 3 are the entries in the order given.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[2]->image(), sys::Image::named("LoadingCircel"));
    EXPECT_EQ(shown[3]->image(), nullptr);
    // The web picture arrives asynchronously, so the loop runs until it is there, whereas the
    // bundle images above are set at once.
    ASSERT_TRUE(loop().runUntil([&] { return shown[1]->image() != nullptr; }));
    EXPECT_EQ(shown[1]->image()->size(), (sys::Size{4, 4}));
    EXPECT_EQ(shown[1]->layer().cornerRadius, 75);
}

TEST_F(WSRotateViewTest, HttpAndHttpsCountAsWebAddresses) {
    struct Case {
        sys::Value value;
        bool valid;
    };
    // "httppp:x" counts as valid, so the rule is looser than a check for the exact scheme, while a
    // space in the address or a value that isn't text fails.
    for (const Case& c : {Case{"http://img.example.com/a.jpg", true}, Case{"httppp:x", true},
                          Case{"https://img.example.com/a.jpg", true}, Case{"ftp://x", false},
                          Case{"http://a b", false}, Case{"", false}, Case{sys::Value(5), false},
                          Case{"photo_1", false}}) {
        EXPECT_EQ(WSRotateView::isValidateUrl(c.value), c.valid) << c.value.description();
        EXPECT_EQ(GlobalConfig::isValidateUrl(c.value), c.valid) << "one rule for both";
    }
}

TEST_F(WSRotateViewTest, ATapReportsTheCurrentPage) {
    auto window = std::make_shared<sys::Window>();
    window->makeKeyAndVisible();
    const auto view = banner({"A", "B", "C"});
    window->addSubview(view);
    clock().advance(0.3);
    // Sets the page without scrolling, which shows that a tap reports the page control's page and
    // not one worked out from the offset.
    view->pageControl()->setCurrentPage(1);
    sys::EventDispatch::sharedInstance().tap(view);
    clock().advance(1);
    EXPECT_EQ(taps, (std::vector<std::int64_t>{1}));
}

}  // namespace
