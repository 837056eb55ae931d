/*
 * Checks the address, the opening and closing, and the return of the status bar of the
 * picture-and-text page. The tests place the page on the navigation controller's view themselves,
 * so they can look at it before it is shown and hold it after it is taken away. Moving the clock
 * by hand separates the end of the shrinking from the removal that follows it.
 */
#include "goods/detail/QYImageTextView.h"

#include <gtest/gtest.h>

#include "goods/catalogue/GoodsCatalogueTest.h"
#include "platform/uikit/ActivityIndicatorView.h"
#include "platform/uikit/Application.h"

namespace {

class QYImageTextViewTest : public GoodsCatalogueTest {
protected:
    // Adds the page without showing it. The id must not be empty, as the address is dereferenced
    // unchecked.
    std::shared_ptr<QYImageTextView> open(const std::string& gid) {
        const auto host = navigator->view();
        auto page = sys::View::make<QYImageTextView>(host->bounds(),
                                                     *QYImageTextView::detailUrlOfGoods(gid));
        host->addSubview(page);
        return page;
    }
};

// An id with query characters must stay one value, and an empty id gives no address at all.
TEST_F(QYImageTextViewTest, TheGoodsIdIsAQueryValue) {
    const std::string host = service.baseUrl();
    EXPECT_EQ(QYImageTextView::detailUrlOfGoods("30001"), host + "/show/ad/detail?gid=30001");
    EXPECT_EQ(QYImageTextView::detailUrlOfGoods("1&uid=2#x"),
              host + "/show/ad/detail?gid=1%26uid%3D2%23x");
    EXPECT_FALSE(QYImageTextView::detailUrlOfGoods(""));
}

TEST_F(QYImageTextViewTest, GrowsOverTheScreenAndGoesAfterATap) {
    service.reply("GET", "/show/ad/detail", "<html><body><p>商品详情</p></body></html>");
    const auto page = open("30001");
    EXPECT_TRUE(page->isHidden());
    page->showQYimageTextViewAnimation(true);
    EXPECT_FALSE(page->isHidden());
    // The final frame is there at once, without moving the clock through the growth.
    EXPECT_EQ(page->frame(), navigator->view()->bounds());
    EXPECT_TRUE(sys::Application::shared().isStatusBarHidden());
    EXPECT_TRUE(
        loop().runUntil([&] { return service.requests("GET", "/show/ad/detail").size() == 1; }));
    EXPECT_EQ(service.requests("GET", "/show/ad/detail").at(0).queryValue("gid"), "30001");

    page->hiddenQYimageTextViewAnimation(true);
    EXPECT_FALSE(sys::Application::shared().isStatusBarHidden());
    // The shrinking lasts 0.5 seconds: at 0.49 the page must still be on its super view, and at
    // 0.51 it must be gone.
    clock().advance(0.49);
    loop().runUntilIdle();
    EXPECT_TRUE(page->superview());
    clock().advance(0.02);
    loop().runUntilIdle();
    EXPECT_FALSE(page->superview());
}

// However the page goes, the status bar it hid shows again for whoever comes next.
TEST_F(QYImageTextViewTest, ThePageThatGoesShowsTheStatusBarAgain) {
    // takeAway gets the page by reference, so a case can also release the test's own pointer.
    struct Case {
        const char* name;
        std::function<void(std::shared_ptr<QYImageTextView>&)> takeAway;
    };
    const Case cases[] = {
        {"the window starts over (a logout, an expired login)",
         [this](std::shared_ptr<QYImageTextView>&) {
             window()->startOverWithRootViewController(std::make_shared<sys::ViewController>());
         }},
        {"its screens leave the window",
         [this](std::shared_ptr<QYImageTextView>&) { navigator->view()->removeFromSuperview(); }},
        {"taken off its super view",
         [](std::shared_ptr<QYImageTextView>& page) { page->removeFromSuperview(); }},
        {"let go before it reached the window",
         [](std::shared_ptr<QYImageTextView>& page) {
             // Taken off first, the page has no super view when shown, yet it hides the status
             // bar. No window change follows, so the reset must bring the bar back through the
             // destructor.
             page->removeFromSuperview();
             page->showQYimageTextViewAnimation(false);
             page.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new navigation controller for each case, since earlier cases take the old one off the
        // window.
        navigator =
            std::make_shared<sys::NavigationController>(std::make_shared<sys::ViewController>());
        window()->setRootViewController(navigator);
        auto page = open("30003");
        page->showQYimageTextViewAnimation(false);
        // Makes sure the bar really was hidden, or the check after takeAway would prove nothing.
        ASSERT_TRUE(sys::Application::shared().isStatusBarHidden());
        c.takeAway(page);
        loop().runUntilIdle();
        EXPECT_FALSE(sys::Application::shared().isStatusBarHidden());
    }
}

// Even with no animation the removal is posted, so the page keeps its super view until the loop
// turns.
TEST_F(QYImageTextViewTest, WithoutAnimationItGoesOnTheNextTurn) {
    const auto page = open("30002");
    page->showQYimageTextViewAnimation(false);
    EXPECT_EQ(page->frame(), navigator->view()->bounds());
    page->hiddenQYimageTextViewAnimation(false);
    EXPECT_TRUE(page->superview());
    loop().runUntilIdle();
    EXPECT_FALSE(page->superview());
}

}  // namespace
