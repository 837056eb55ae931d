/*
 * Drives the screen in a window against a fake service that serves small share pages, and compares
 * what it read and what it handed over. The first test follows one page from before its load to
 * the page after it; the second feeds counts that are missing, not numeric or far too large.
 */
#include "rewards/ShareGoodsDetailVC.h"

#include <gtest/gtest.h>

#include "platform/foundation/Config.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/Window.h"
#include "testing/FakeService.h"
#include "testing/SandboxTest.h"

namespace {

class ShareGoodsDetailVCTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
    }

    // The screen on `page`, its block recording what it was handed ("none" or the titles).
    std::shared_ptr<ShareGoodsDetailVC> open(const std::string& page) {
        // The tests use webView() as soon as this returns, so making the screen the window's
        // content must already have loaded its view. The callback is set before that.
        auto screen = sys::ViewController::make<ShareGoodsDetailVC>(service.baseUrl() + page);
        screen->setCallBack([this](const std::optional<std::vector<ShareGoodsItem>>& items) {
            handed.push_back(items);
        });
        window->setRootViewController(std::make_shared<sys::NavigationController>(screen));
        return screen;
    }
    // Waits for an engaged list, which may be empty: a page without goods counts as loaded too.
    bool loaded(const ShareGoodsDetailVC& screen) {
        return loop().runUntil([&] { return screen.sharedArray().has_value(); });
    }

    testing::FakeService service;
    std::shared_ptr<sys::Window> window;
    std::vector<std::optional<std::vector<ShareGoodsItem>>> handed;
};

TEST_F(ShareGoodsDetailVCTest, AClickLinkHandsOverTheEntriesThatHaveALink) {
    // Entry 1 has an escaped ampersand in its link, entry 2 an empty link, so it is dropped, and
    // entry 3 no text or picture, which read as "". Three announced entries thus give two.
    service.reply(
        "GET", "/share.html",
        "<p id='num'>3</p>"
        "<p id='title_1'>衬衫</p><p id='content_1'>好看</p><p id='photo_1'>http://p/1.png</p>"
        "<p id='url_1'>http://g/1?a=1&amp;b=2</p>"
        "<p id='title_2'>裤子</p><p id='url_2'></p>"
        "<p id='title_3'>外套</p><p id='url_3'>http://g/3</p>"
        "<a href='/go/cl%69ck'>分享</a><a href='/next.html'>下一页</a>",
        200, "text/html; charset=utf-8");
    service.reply("GET", "/next.html", "<p id='num'>1</p><p id='url_1'>http://x</p>", 200,
                  "text/html; charset=utf-8");
    const auto screen = open("/share.html");
    // The loop has not run since the screen opened, so the owner gets nullopt here rather than an
    // empty list.
    screen->webView()->followLink(service.baseUrl() + "/go/cl%69ck");
    EXPECT_EQ(handed, (decltype(handed){std::nullopt})) << "none before the page has loaded";

    ASSERT_TRUE(loaded(*screen));
    const std::vector<ShareGoodsItem> expected{
        {"衬衫", "好看", "http://p/1.png", "http://g/1?a=1&b=2"}, {"外套", "", "", "http://g/3"}};
    EXPECT_EQ(screen->sharedArray(), expected);
    // Counted after the load, so the comparison at the end shows that neither the click nor the
    // next page fetched the share page again.
    const std::size_t pageRequests = service.requests("GET", "/share.html").size();
    screen->webView()->followLink(service.baseUrl() + "/go/cl%69ck");
    EXPECT_EQ(handed.back(), expected);
    EXPECT_FALSE(screen->webView()->isLoading()) << "the click link is not followed";

    // A later page is not read again.
    screen->webView()->followLink(service.baseUrl() + "/next.html");
    // The request is awaited first, which ties the wait for the end of loading to this page and
    // not to the one before it.
    ASSERT_TRUE(loop().runUntil([&] { return !service.requests("GET", "/next.html").empty(); }));
    ASSERT_TRUE(loop().runUntil([&] { return !screen->webView()->isLoading(); }));
    EXPECT_EQ(screen->sharedArray(), expected);
    EXPECT_EQ(service.requests("GET", "/share.html").size(), pageRequests);
}

TEST_F(ShareGoodsDetailVCTest, APageWithoutACountOrWithAnAbsurdOneGivesWhatItHas) {
    struct Case {
        const char* page;
        std::size_t entries;
    };
    // "x" counts as 0, so its url_1 is not looked at. The huge number is cut down to the page's
    // element count; of the ids tried only url_1 has a link, which leaves one entry.
    for (const Case& c : {Case{"<p>无</p>", 0}, Case{"<p id='num'>x</p><p id='url_1'>u</p>", 0},
                          Case{"<p id='num'>99999999999</p><p id='url_1'>u</p>", 1}}) {
        SCOPED_TRACE(c.page);
        service.reply("GET", "/p.html", c.page, 200, "text/html; charset=utf-8");
        const auto screen = open("/p.html");
        ASSERT_TRUE(loaded(*screen));
        EXPECT_EQ(screen->sharedArray()->size(), c.entries);
    }
}

}  // namespace
