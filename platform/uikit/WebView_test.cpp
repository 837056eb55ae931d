/*
 * Drives a web view through whole page loads without a network. A scripted loader answers each
 * fetch from its maps on a later turn of the run loop, and a recording delegate logs what it is
 * asked and told. A test scripts its pages, starts a navigation, runs the loop until idle and then
 * compares the recorded events, the current URL and the views shown. The fixture makes one web
 * view, recorder and loader per test, so records build up within a test unless it clears them.
 */
#include "platform/uikit/WebView.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/WebPageLoader.h"
#include "testing/SandboxTest.h"

namespace {

using sys::WebViewNavigationType;

// Serves scripted answers on the next turn of the run loop and records what was fetched.
struct FakeLoader : sys::WebPageLoader {
    // The answer is picked and copied here, so a later change to the maps leaves a request in
    // flight alone. A scripted error wins over a page for the same URL.
    std::function<void()> load(const std::string& url, Completion completion) override {
        fetched.push_back(url);
        auto cancelled = std::make_shared<bool>(false);
        std::optional<Response> response;
        std::optional<sys::Error> error;
        if (const auto it = errors.find(url); it != errors.end()) {
            error = it->second;
        } else if (const auto page = pages.find(url); page != pages.end()) {
            response = page->second;
        } else {
            // A URL with no script is still answered, with an empty 404 response and no error.
            response = Response{404, "text/html", {}, {}};
        }
        // The completion is posted and not called from inside load(), so the caller holds the
        // cancel function before any answer arrives. The flag is shared between the two: set
        // before the posted turn runs, it drops the answer; set later, it changes nothing.
        sys::RunLoop::main().post(sys::unbound([cancelled, response, error, completion] {
            if (!*cancelled) completion(response, error);
        }));
        return [cancelled] { *cancelled = true; };
    }
    void page(const std::string& url, std::string_view html, std::string type = "text/html") {
        pages[url] = Response{200, std::move(type), sys::Data(html.begin(), html.end()), {}};
    }
    // The target travels in the response's last field and is not followed here: the web view has
    // to ask for it in a fetch of its own.
    void redirect(const std::string& url, std::string target) {
        pages[url] = Response{302, "text/html", {}, std::move(target)};
    }
    std::map<std::string, Response> pages;
    std::map<std::string, sys::Error> errors;
    std::vector<std::string> fetched;
};

// Records every callback; refuses URLs that start with `refused`.
struct Recorder : sys::WebViewDelegate {
    bool shouldStartLoad(sys::WebView&, const std::string& url,
                         WebViewNavigationType type) override {
        asked.push_back({url, type});
        return refused.empty() || url.rfind(refused, 0) != 0;
    }
    void didStartLoad(sys::WebView&) override {
        events.push_back("start");
        // The hook is emptied before it runs: a load started inside it brings another
        // didStartLoad, which must not run it again.
        if (auto then = std::exchange(onStart, nullptr)) then();
    }
    void didFinishLoad(sys::WebView& web) override {
        // The title is read back inside the callback, so the event shows that the new page is
        // already in place when the finish is reported.
        events.push_back("finish " + web.stringByEvaluatingJavaScript("document.title"));
    }
    void didFailLoad(sys::WebView&, const sys::Error& error) override {
        events.push_back("fail " + std::to_string(error.code));
    }
    std::string refused;
    std::function<void()> onStart;
    std::vector<std::pair<std::string, WebViewNavigationType>> asked;
    std::vector<std::string> events;
};

// At scale 1 a point is a pixel, so the encoded picture has exactly the size given.
sys::Data pngOf(int width, int height) {
    return sys::Image::blank({static_cast<double>(width), static_cast<double>(height)}, 1,
                             sys::Color::black())
        ->pngData();
}

class WebViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The web view keeps only a weak pointer to its delegate; the fixture's member keeps the
        // recorder alive.
        web->setDelegate(recorder);
        web->setPageLoader(loader);
        loader->page("https://example.com/a",
                     "<title>活动</title><h2>标题</h2><p>说明</p><div id=price>99</div>"
                     "<a href='/b'>规则</a><img src='/p.png'>");
        loader->page("https://example.com/b", "<title>规则</title><p>第一条</p>");
        // 608 by 304 is twice as wide as the room on the page, so showing it takes scaling down.
        loader->pages["https://example.com/p.png"] =
            sys::WebPageLoader::Response{200, "image/png", pngOf(608, 304), {}};
    }

    // The texts of the page's views from top to bottom (pictures as "[picture]").
    std::vector<std::string> shownTexts() const {
        std::vector<std::pair<double, std::string>> shown;
        for (const auto& view : web->scrollView()->subviews()) {
            if (const auto label = std::dynamic_pointer_cast<sys::Label>(view)) {
                shown.emplace_back(view->frame().y(), label->text());
            } else if (std::dynamic_pointer_cast<sys::ImageView>(view)) {
                shown.emplace_back(view->frame().y(), "[picture]");
            }
        }
        // Pairs compare by y and then by text, so views at the same height come out in text order
        // and not in subview order.
        std::stable_sort(shown.begin(), shown.end());
        std::vector<std::string> texts;
        for (auto& [y, text] : shown) texts.push_back(std::move(text));
        return texts;
    }

    std::shared_ptr<sys::WebView> web = std::make_shared<sys::WebView>(sys::Rect{0, 0, 320, 504});
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<FakeLoader> loader = std::make_shared<FakeLoader>();
};

TEST_F(WebViewTest, ShowsThePageInReadingOrderAndAnswersScripts) {
    web->loadRequest("https://example.com/a");
    // Loading is true at once, while the delegate hears of the start only on a later turn.
    EXPECT_TRUE(web->isLoading());
    EXPECT_TRUE(recorder->events.empty());
    loop().runUntilIdle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finish 活动"}));
    EXPECT_EQ(web->currentURL(), "https://example.com/a");
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"标题", "说明", "99", "规则", "[picture]"}));

    // The picture came through the same loader and fits the page's width.
    const auto picture = web->scrollView()->findFirst<sys::ImageView>();
    ASSERT_TRUE(picture && picture->image());
    // The 320 wide view less 8 of padding on each side leaves 304, half the picture's 608, so its
    // height halves from 304 to 152. The y is taken from the picture itself and so is not checked.
    EXPECT_EQ(picture->frame(), (sys::Rect{8, picture->frame().y(), 304, 152}));
    EXPECT_EQ(web->scrollView()->contentSize().height, picture->frame().maxY() + 8);

    struct Case {
        const char* script;
        const char* answer;
    };
    // Spaces around the script, a closing semicolon and either kind of quote are accepted; an
    // unknown id and a script of another form both give an empty answer.
    for (const Case c :
         {Case{"document.title", "活动"}, Case{" document.title; ", "活动"},
          Case{"document.getElementById('price').innerHTML", "99"},
          Case{"document.getElementById(\"price\").innerHTML", "99"},
          Case{"document.getElementById('none').innerHTML", ""}, Case{"window.location.href", ""}})
        EXPECT_EQ(web->stringByEvaluatingJavaScript(c.script), c.answer) << c.script;
}

TEST_F(WebViewTest, TappedLinksAndStepsBackAreNavigationsOfTheirKind) {
    auto window = std::make_shared<sys::View>(sys::Rect{0, 0, 320, 504});
    window->addSubview(web);
    web->loadRequest("https://example.com/a");
    loop().runUntilIdle();
    EXPECT_FALSE(web->canGoBack());

    sys::EventDispatch::sharedInstance().tap(web->scrollView()->findByText("规则"));
    loop().runUntilIdle();
    EXPECT_EQ(web->currentURL(), "https://example.com/b");
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{"第一条"}));
    EXPECT_TRUE(web->canGoBack());

    web->goBack();
    loop().runUntilIdle();
    EXPECT_EQ(web->currentURL(), "https://example.com/a");
    EXPECT_FALSE(web->canGoBack());
    // The whole list is compared, so it also shows that fetching the picture asks the delegate
    // nothing.
    EXPECT_EQ(recorder->asked, (std::vector<std::pair<std::string, WebViewNavigationType>>{
                                   {"https://example.com/a", WebViewNavigationType::Other},
                                   {"https://example.com/b", WebViewNavigationType::LinkClicked},
                                   {"https://example.com/a", WebViewNavigationType::BackForward}}));
}

TEST_F(WebViewTest, EveryRedirectIsAskedAbout) {
    loader->redirect("https://example.com/go", "https://example.com/b");
    web->loadRequest("https://example.com/go");
    loop().runUntilIdle();
    EXPECT_EQ(web->currentURL(), "https://example.com/b");
    EXPECT_EQ(recorder->asked.back(), (std::pair<std::string, WebViewNavigationType>{
                                          "https://example.com/b", WebViewNavigationType::Other}));

    // A refused redirect ends the load; the page stays.
    loader->redirect("https://example.com/out", "qyjs://share");
    // The prefix does not match the first URL, only its redirect target. The load has therefore
    // started when the veto falls, and it ends with a failure instead of silence.
    recorder->refused = "qyjs://";
    recorder->events.clear();
    web->followLink("https://example.com/out");
    loop().runUntilIdle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "fail -999"}));
    EXPECT_EQ(web->currentURL(), "https://example.com/b");

    // A page that redirects to itself would go round for ever; the view's limit of 10 redirects
    // ends it, with a single start reported for the whole chain.
    loader->redirect("https://example.com/loop", "https://example.com/loop");
    recorder->events.clear();
    web->followLink("https://example.com/loop");
    loop().runUntilIdle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "fail -1007"}));
}

TEST_F(WebViewTest, FailuresLeaveThePageUnchanged) {
    loader->errors["https://example.com/down"] = {"offline", -1009};
    loader->page("https://example.com/file.zip", "PK", "application/zip");
    web->loadRequest("https://example.com/a");
    loop().runUntilIdle();
    recorder->events.clear();
    recorder->refused = "https://example.com/vetoed";
    // Four links give only three start and fail pairs: an unsupported scheme, a loader error and a
    // content type that cannot be shown each fail after starting, while the vetoed link never
    // starts and reports nothing.
    for (const char* url : {"qywb://share", "https://example.com/down",
                            "https://example.com/file.zip", "https://example.com/vetoed"}) {
        web->followLink(url);
        loop().runUntilIdle();
    }
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "fail -1002", "start",
                                                          "fail -1009", "start", "fail 102"}));
    EXPECT_EQ(web->currentURL(), "https://example.com/a");
    // A failed load adds no history entry; one added would make a step back possible.
    EXPECT_FALSE(web->canGoBack());
}

TEST_F(WebViewTest, ANewerLoadCancelsAStartedOne) {
    // The second load begins inside the first one's didStartLoad, before its fetch. The first has
    // started, so it must report a cancellation, yet its URL never reaches the loader or the
    // history.
    recorder->onStart = [&] { web->loadRequest("https://example.com/b"); };
    web->loadRequest("https://example.com/a");
    loop().runUntilIdle();
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"start", "fail -999", "start", "finish 规则"}));
    EXPECT_EQ(web->history(), (std::vector<std::string>{"https://example.com/b"}));
    EXPECT_EQ(loader->fetched, (std::vector<std::string>{"https://example.com/b"}));
}

}  // namespace
