#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/uikit/HtmlDocument.h"
#include "platform/uikit/View.h"

namespace sys {

class ScrollView;
class WebPageLoader;
class WebView;

enum class WebViewNavigationType {
    LinkClicked,
    FormSubmitted,
    BackForward,
    Reload,
    FormResubmitted,
    Other
};

// Optional answers about a web view's loads.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every navigation: a load, a tapped link, a step back and every redirect
    // (as Other). False vetoes it.
    virtual bool shouldStartLoad(WebView& webView, const std::string& url,
                                 WebViewNavigationType type) {
        (void)webView;
        (void)url;
        (void)type;
        return true;
    }
    virtual void didStartLoad(WebView& webView) { (void)webView; }
    virtual void didFinishLoad(WebView& webView) { (void)webView; }
    virtual void didFailLoad(WebView& webView, const Error& error) {
        (void)webView;
        (void)error;
    }
};

// A web view that loads pages for real: http(s) pages come through its page loader, are parsed
// as HTML (no script runs) and shown as what they say, in reading order: headings, text, links
// (a tap follows them) and pictures (fetched through the same loader), in a scroll view. It keeps
// a back history and sends every navigation, redirects included, through its delegate's
// shouldStartLoad. "about:blank" shows an empty page; other schemes fail with
// kErrorUnsupportedURL. A load starts and ends on later turns of the run loop; a load that a
// newer one replaces after it started fails with kErrorCancelled.
class WebView : public View {
public:
    static constexpr std::int64_t kErrorCancelled = -999;
    static constexpr std::int64_t kErrorUnsupportedURL = -1002;
    static constexpr std::int64_t kErrorTooManyRedirects = -1007;
    static constexpr std::int64_t kErrorCannotShowContent = 102;
    static constexpr int kMaxRedirects = 10;
    static constexpr double kPadding = 8;
    static constexpr double kBlockSpacing = 8;

    WebView();
    explicit WebView(Rect frame);
    ~WebView() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WebPageLoader> pageLoader() const { return loader_; }
    void setPageLoader(std::shared_ptr<WebPageLoader> loader) { loader_ = std::move(loader); }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }

    void loadRequest(const std::string& url);
    // Shows the HTML as the page at `baseURL` (links resolve against it); no delegate question.
    void loadHTMLString(std::string_view html, const std::string& baseURL);
    // What a tap on a link of the page does.
    void followLink(const std::string& url);
    void stopLoading();
    bool canGoBack() const { return index_ > 0; }
    void goBack();
    bool isLoading() const { return loading_; }
    // The URL of the page shown ("" before the first load has finished).
    std::string currentURL() const;
    // The pages visited, oldest first; the current one is historyIndex().
    const std::vector<std::string>& history() const { return history_; }
    std::int64_t historyIndex() const { return index_; }
    const HtmlDocument& document() const { return document_; }

    // Answers "document.title" and "document.getElementById('id').innerHTML" (the element's
    // text) from the page shown; "" for anything else: no script runs.
    std::string stringByEvaluatingJavaScript(std::string_view script) const;

    void layoutSubviews() override;

private:
    struct Load {
        std::uint64_t id = 0;
        std::string url;
        WebViewNavigationType type = WebViewNavigationType::Other;
        int redirects = 0;
        std::function<void()> cancelFetch;
    };

    void navigate(const std::string& url, WebViewNavigationType type);
    void start(std::uint64_t load);
    void fetch(std::uint64_t load);
    void received(std::uint64_t load, const std::string& url, const std::string& contentType,
                  const Data& body);
    void fail(std::uint64_t load, const Error& error);
    void show(const std::string& url, HtmlDocument document, bool steppedBack);
    void cancelCurrent();

    // The page's views.
    void render();
    void loadPicture(std::size_t block);
    void reflow();
    std::weak_ptr<WebView> weakSelf();

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<WebPageLoader> loader_;
    bool scalesPageToFit_ = false;
    std::shared_ptr<ScrollView> scrollView_;
    std::vector<ViewPtr> blockViews_;  // one per block of the document, in its order
    std::uint64_t renderGeneration_ = 0;
    std::vector<std::function<void()>> pictureFetches_;

    std::vector<std::string> history_;
    std::int64_t index_ = -1;
    HtmlDocument document_;

    std::uint64_t nextLoad_ = 1;
    Load current_;
    bool loading_ = false;
    bool started_ = false;
};

}  // namespace sys
