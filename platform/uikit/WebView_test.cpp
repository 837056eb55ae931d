#include "platform/uikit/WebView.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "testing/SandboxTest.h"

namespace {

using sys::WebViewNavigationType;

// Records every callback; refuses URLs that start with `refused`.
struct Recorder : sys::WebViewDelegate {
    bool shouldStartLoad(sys::WebView&, const std::string& url,
                         WebViewNavigationType type) override {
        asked.push_back({url, type});
        return refused.empty() || url.rfind(refused, 0) != 0;
    }
    void didStartLoad(sys::WebView&) override {
        events.push_back("start");
        if (auto then = std::exchange(onStart, nullptr)) then();
    }
    void didFinishLoad(sys::WebView& web) override {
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

class WebViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        web->setDelegate(recorder);
        sys::WebView::setPageForTesting("https://example.com/a", "活动", {{"price", "99"}});
        sys::WebView::setPageForTesting("https://example.com/b", "规则");
    }
    std::shared_ptr<sys::WebView> web = std::make_shared<sys::WebView>(sys::Rect{0, 0, 320, 504});
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(WebViewTest, LoadsFinishOnTheRunLoopAndAnswerScripts) {
    web->loadRequest("https://example.com/a");
    EXPECT_TRUE(web->isLoading());
    EXPECT_TRUE(recorder->events.empty());
    loop().runUntilIdle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finish 活动"}));
    EXPECT_EQ(web->currentURL(), "https://example.com/a");
    struct Case {
        const char* script;
        const char* answer;
    };
    for (const Case c :
         {Case{"document.title", "活动"}, Case{" document.title; ", "活动"},
          Case{"document.getElementById('price').innerHTML", "99"},
          Case{"document.getElementById(\"price\").innerHTML", "99"},
          Case{"document.getElementById('none').innerHTML", ""}, Case{"window.location.href", ""}})
        EXPECT_EQ(web->stringByEvaluatingJavaScript(c.script), c.answer) << c.script;
}

TEST_F(WebViewTest, HistoryWalksBackThroughFollowedLinks) {
    web->loadRequest("https://example.com/a");
    loop().runUntilIdle();
    EXPECT_FALSE(web->canGoBack());
    web->simulateLinkClick("https://example.com/b");
    loop().runUntilIdle();
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    loop().runUntilIdle();
    EXPECT_EQ(web->currentURL(), "https://example.com/a");
    EXPECT_FALSE(web->canGoBack());
    EXPECT_EQ(recorder->asked, (std::vector<std::pair<std::string, WebViewNavigationType>>{
                                   {"https://example.com/a", WebViewNavigationType::Other},
                                   {"https://example.com/b", WebViewNavigationType::LinkClicked},
                                   {"https://example.com/a", WebViewNavigationType::BackForward}}));
}

TEST_F(WebViewTest, DelegateVetoStopsTheNavigation) {
    recorder->refused = "qywb://";
    web->loadRequest("https://example.com/a");
    loop().runUntilIdle();
    recorder->events.clear();
    web->simulateLinkClick("qywb://share#x");
    loop().runUntilIdle();
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(web->currentURL(), "https://example.com/a");
}

TEST_F(WebViewTest, FailuresLeaveThePageUnchanged) {
    sys::WebView::setLoadErrorForTesting("https://example.com/down", {"offline", -1009});
    web->loadRequest("https://example.com/a");
    loop().runUntilIdle();
    recorder->events.clear();
    for (const char* url : {"qywb://share", "https://example.com/down"}) {
        web->simulateLinkClick(url);
        loop().runUntilIdle();
    }
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"start", "fail -1002", "start", "fail -1009"}));
    EXPECT_EQ(web->currentURL(), "https://example.com/a");
    EXPECT_FALSE(web->canGoBack());
}

TEST_F(WebViewTest, ANewerLoadCancelsAStartedOne) {
    recorder->onStart = [&] { web->loadRequest("https://example.com/b"); };
    web->loadRequest("https://example.com/a");
    loop().runUntilIdle();
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"start", "fail -999", "start", "finish 规则"}));
    EXPECT_EQ(web->history(), (std::vector<std::string>{"https://example.com/b"}));
}

}  // namespace
