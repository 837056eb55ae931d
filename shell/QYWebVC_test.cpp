/*
 * Runs web screens against the fixture's HTTP service and checks titles, bar buttons, the share
 * panel and the requests sent. SetUp() registers two linked pages and signs in, and open() pushes
 * a screen and waits for its page. Network work is awaited by running the event loop, timed steps
 * such as the panel's slide by advancing the clock. The share tests also set the list of web
 * hosts, because a bridge link is obeyed only when the fixture's own host is on it.
 */
#include "shell/QYWebVC.h"

#include <gtest/gtest.h>

#include "account/SessionCases.h"
#include "platform/kits/ShareKit.h"
#include "platform/net/HttpPageLoader.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/URLCache.h"
#include "rewards/SVShare.h"
#include "rewards/ShareModel.h"
#include "rewards/ShareView.h"
#include "shell/QYWebShareVC.h"
#include "shell/ShellTestFixture.h"

namespace {

// Title and body both differ from those of kPageB, so either one tells which page is showing.
constexpr const char* kPageA =
    "<title>活动</title><h1>春装</h1><a href='/b.html'>下一页</a><a href='qyjs://share#x'>分享</a>";
constexpr const char* kPageB = "<title>规则</title><p>第一条</p>";

class WebScreenTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        service.reply("GET", "/a.html", kPageA, 200, "text/html; charset=utf-8");
        service.reply("GET", "/b.html", kPageB, 200, "text/html; charset=utf-8");
        // A successful share sends its statistics hit here, and the share test counts the
        // requests.
        service.reply("GET", "/c.html", R"({"errCode":200})");
        signIn(1);
    }

    // The model is set before the push because viewDidLoad() adds the share button only if it
    // finds one. For screens other than QYWebShareVC the argument is ignored.
    template <class Screen>
    std::shared_ptr<Screen> open(const std::string& url,
                                 std::shared_ptr<ShareModel> model = nullptr) {
        auto screen = sys::ViewController::make<Screen>(url);
        if constexpr (std::is_same_v<Screen, QYWebShareVC>) screen->setModel(std::move(model));
        navigator()->pushViewController(screen, false);
        waitForPage(*screen);
        return screen;
    }
    // The first idle run lets a load that was just asked for begin; otherwise isLoading() could
    // still be false and the wait would end at once. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void waitForPage(QYWebVC& screen) {
        loop().runUntilIdle();
        ASSERT_TRUE(loop().runUntil([&] { return !screen.webView()->isLoading(); }));
        loop().runUntilIdle();
    }
    std::string page(const char* path) const { return service.baseUrl() + path; }
    // The left bar button with that title or image.
    static std::shared_ptr<sys::Button> leftButton(QYWebVC& screen, std::size_t index) {
        // at() throws when the index is missing, and the cast gives null for an item without a
        // button, such as the spacer at index 0.
        const auto items = screen.navigationItem()->leftBarButtonItems();
        return std::dynamic_pointer_cast<sys::Button>(items.at(index)->customView());
    }
};

TEST_F(WebScreenTest, ShowsThePageTitlesItAndWalksBackBeforeLeaving) {
    // The cache object is shared, so the test takes a starting count and expects it to grow by
    // exactly one.
    const std::size_t cacheClears = sys::URLCache::shared().removeAllCount();
    const auto screen = open<QYWebVC>(page("/a.html"));
    EXPECT_EQ(screen->title(), "活动");
    EXPECT_NE(screen->webView()->scrollView()->findByText("春装"), nullptr);
    EXPECT_EQ(sys::URLCache::shared().removeAllCount(), cacheClears + 1);
    EXPECT_FALSE(app().isNetworkActivityIndicatorVisible());
    const auto items = screen->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->width(), -8);
    EXPECT_EQ(leftButton(*screen, 2)->title(), "关闭");

    screen->webView()->followLink(page("/b.html"));
    waitForPage(*screen);
    EXPECT_EQ(screen->title(), "规则");
    // Page A is the only earlier entry, so this tap shows it again and the next tap on the same
    // button leaves the screen.
    leftButton(*screen, 1)->sendActions(sys::ControlEvent::TouchUpInside);
    waitForPage(*screen);
    EXPECT_EQ(screen->title(), "活动") << "back walks the history first";
    EXPECT_EQ(topClass(), "QYWebVC");
    leftButton(*screen, 1)->sendActions(sys::ControlEvent::TouchUpInside);
    clock().advance(1);
    EXPECT_EQ(topClass(), "HomeOfMensVC");

    const auto closing = open<QYWebVC>(page("/a.html"));
    // With a second page in the history, back would only return to the first; close must skip that
    // step.
    closing->webView()->followLink(page("/b.html"));
    waitForPage(*closing);
    leftButton(*closing, 2)->sendActions(sys::ControlEvent::TouchUpInside);
    clock().advance(1);
    EXPECT_EQ(topClass(), "HomeOfMensVC") << "close leaves at once";

    // The address does not parse, so loadRequest() does nothing and the web view keeps an empty
    // current URL.
    const auto blank = open<QYWebVC>("not a url");
    EXPECT_FALSE(blank->URL().has_value());
    EXPECT_EQ(blank->webView()->currentURL(), "");
}

// A page asked under one man's session and answered once that session has ended shows nothing
// on the screen that outlived it and tells it nothing: no title, none of the page's text.
TEST_F(WebScreenTest, APageThatComesAfterItsSessionEndedShowsAndTellsNothing) {
    int round = 0;
    // Each case brings an action to run while the page is on its way, and "stands" says whether
    // the page must still appear afterwards.
    for (const accounttest::SessionCase& c : accounttest::sessionCases([&] { signIn(1, "43"); })) {
        SCOPED_TRACE(c.name);
        // The previous case may have ended the session, so every round starts with a fresh
        // sign-in.
        signIn(1);
        // A path per round, "/late1.html", then "/late2.html", keeps one round's held request out
        // of the next round's count.
        const std::string path = "/late" + std::to_string(++round) + ".html";
        service.reply("GET", path, kPageB, 200, "text/html; charset=utf-8");
        // Holding the reply fixes the order: the page is asked for, the session action runs, and
        // only then does the answer come.
        service.hold("GET", path);
        // open() cannot be used here, as it waits for the load to finish and the reply is still
        // held.
        const auto screen = sys::ViewController::make<QYWebVC>(page(path.c_str()));
        navigator()->pushViewController(screen, false);
        ASSERT_TRUE(loop().runUntil([&] { return service.waiting("GET", path) == 1; }));
        c.meanwhile();
        service.release("GET", path);
        // Waits on the loader rather than the web view, which keeps reporting a load when its page
        // was dropped.
        ASSERT_TRUE(loop().runUntil([] { return !sys::HttpPageLoader::shared()->isLoading(); }));
        loop().runUntilIdle();
        EXPECT_EQ(screen->title() == "规则", c.stands);
        EXPECT_EQ(screen->webView()->scrollView()->findByText("第一条") != nullptr, c.stands);
        EXPECT_EQ(screen->webView()->isLoading(), !c.stands) << "nobody told it the page came";
    }
}

TEST_F(WebScreenTest, TheBridgeParsesSchemeOperationAndArgument) {
    struct Case {
        const char* link;
        const char* operation;  // none: no bridge call
        std::optional<std::string> argument;
    };
    // In the second case the argument stops at the next "#", in the third at the next "://". The
    // last two are no bridge links, because the scheme must stand at the very start and match in
    // full.
    for (const Case& c :
         {Case{"qyjs://share", "share", std::nullopt}, Case{"qyjs://share#abc#def", "share", "abc"},
          Case{"qyjs://share#http://x.y/z", "share", "http"},
          Case{"http://h/qyjs://share", nullptr, std::nullopt},
          Case{"qyjsx://share", nullptr, std::nullopt}}) {
        const auto call = QYWebJSVC::parseBridgeLink(c.link);
        if (!c.operation) {
            EXPECT_FALSE(call) << c.link;
            continue;
        }
        ASSERT_TRUE(call) << c.link;
        EXPECT_EQ(call->operation, c.operation);
        EXPECT_EQ(call->argument, c.argument) << c.link;
    }
    EXPECT_TRUE(QYWebJSVC::isBridgeOperation("share"));
    EXPECT_FALSE(QYWebJSVC::isBridgeOperation("logout"));
}

TEST_F(WebScreenTest, OnlyPagesOfTheServiceMayShareAndOnePanelServesAll) {
    auto model = std::make_shared<ShareModel>();
    model->setTitle("春装搭配节");
    model->setLinkUrl("http://h.example/promo");
    const auto screen = open<QYWebShareVC>(page("/a.html"), model);
    EXPECT_EQ(std::dynamic_pointer_cast<sys::Button>(
                  screen->navigationItem()->rightBarButtonItems().back()->customView())
                  ->title(),
              "分享");

    // The refused link comes first, while no panel has been opened yet, so any panel found would
    // be its doing.
    sys::Config::shared().setForTesting("web_hosts", "other.example");
    screen->webView()->followLink("qyjs://share");
    loop().runUntilIdle();
    EXPECT_TRUE(app().keyWindow()->findAll<ShareView>().empty()) << "a page of another host";

    // The host list is read again for each link, so this change takes effect on the screen already
    // open.
    sys::Config::shared().setForTesting("web_hosts", "127.0.0.1");
    screen->webView()->followLink("qyjs://share#x");
    // This link arrives with the first panel still showing, so onClickShare() returns without
    // making another.
    screen->webView()->followLink("qyjs://share");
    loop().runUntilIdle();
    EXPECT_EQ(app().keyWindow()->findAll<ShareView>().size(), 1u) << "one panel at a time";
    EXPECT_EQ(screen->webView()->currentURL(), page("/a.html")) << "the link itself fails to load";

    const auto panel = app().keyWindow()->findFirst<ShareView>();
    EXPECT_TRUE(panel->downloadView()->isHidden());
    std::dynamic_pointer_cast<sys::Button>(
        panel->sheet()->viewWithTag(ShareView::kWeChatMomentsTag))
        ->sendActions(sys::ControlEvent::TouchUpInside);
    const auto request = sys::ShareKit::shared().shareRequests().back();
    EXPECT_EQ(request.platform, sys::SharePlatform::WeChatTimeline);
    EXPECT_EQ(request.content.title, "春装搭配节");
    EXPECT_EQ(request.content.url, "http://h.example/promo");
    // The panel slides out before it is removed, so the clock must pass the whole slide first.
    clock().advance(ShareView::kSlideDuration);
    EXPECT_TRUE(app().keyWindow()->findAll<ShareView>().empty());
}

TEST_F(WebScreenTest, ShareResultsShowAToastAndCountSuccesses) {
    SVShare::sharedInstance().initialize();
    sys::Config::shared().setForTesting("web_hosts", "127.0.0.1");
    // An empty model is enough, since the toast and the hit depend only on the result of the
    // share.
    const auto screen = open<QYWebShareVC>(page("/a.html"), std::make_shared<ShareModel>());
    struct Case {
        sys::ShareState state;
        const char* toast;  // none: nothing shown
        std::size_t hits;
    };
    for (const Case& c : {Case{sys::ShareState::Success, QYWebShareVC::kSharedText, 1},
                          Case{sys::ShareState::Fail, QYWebShareVC::kShareFailedText, 0},
                          Case{sys::ShareState::Cancel, nullptr, 0}}) {
        // Hits of earlier cases stay recorded, so each case compares with its own starting count:
        // one more for a success, no change otherwise.
        const std::size_t hitsBefore = service.requests("GET", "/c.html").size();
        screen->onClickShare();
        const auto panel = app().keyWindow()->findFirst<ShareView>();
        std::dynamic_pointer_cast<sys::Button>(
            panel->sheet()->viewWithTag(ShareView::kWeChatFriendsTag))
            ->sendActions(sys::ControlEvent::TouchUpInside);
        sys::ShareKit::shared().finishShare(c.state);
        loop().runUntilIdle();
        if (c.toast) {
            EXPECT_NE(app().keyWindow()->findByText(c.toast), nullptr);
        } else {
            EXPECT_EQ(app().keyWindow()->findByText(QYWebShareVC::kSharedText), nullptr);
        }
        // With 0 expected hits this holds at once, provided nothing was sent while the loop ran
        // idle above.
        ASSERT_TRUE(loop().runUntil(
            [&] { return service.requests("GET", "/c.html").size() == hitsBefore + c.hits; }));
        if (c.hits) {
            EXPECT_EQ(service.requests("GET", "/c.html").back().queryValue("tag"),
                      "web_share_success");
            EXPECT_EQ(service.requests("GET", "/c.html").back().queryValue("url"), page("/a.html"));
        }
        // Gives this case's toast and panel time to go; a panel still showing would turn the next
        // onClickShare() into a no-op.
        clock().advance(2);
    }
}

}  // namespace
