#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/uikit/View.h"

namespace sys {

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
    // Asked before every navigation; false vetoes it.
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

// A headless web view. Pages come from a model that tests set (title and elements by id);
// any other http(s), file, about or data URL loads as an empty page, other schemes fail with
// kErrorUnsupportedURL. A load asks the delegate first, then starts and finishes on the run
// loop; a load that a newer one replaces after it started fails with kErrorCancelled.
class WebView : public View {
public:
    static constexpr std::int64_t kErrorCancelled = -999;
    static constexpr std::int64_t kErrorUnsupportedURL = -1002;

    using View::View;

    // The page a URL shows in every web view.
    static void setPageForTesting(std::string url, std::string title,
                                  std::map<std::string, std::string> elementsById = {});
    // Loads of this URL fail with the error.
    static void setLoadErrorForTesting(std::string url, Error error);
    static void resetPagesForTesting();

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }

    void loadRequest(const std::string& url);
    // A tap on a link of the page.
    void simulateLinkClick(const std::string& url);
    bool canGoBack() const { return index_ > 0; }
    void goBack();
    bool isLoading() const { return loading_; }
    // The URL of the page shown ("" before the first load has finished).
    std::string currentURL() const;
    // The pages visited, oldest first; the current one is historyIndex().
    const std::vector<std::string>& history() const { return history_; }
    std::int64_t historyIndex() const { return index_; }

    // Answers "document.title" and "document.getElementById('id').innerHTML" from the page
    // model; "" for anything else.
    std::string stringByEvaluatingJavaScript(std::string_view script) const;

private:
    void navigate(const std::string& url, WebViewNavigationType type);
    void start(std::uint64_t load);
    void finish(std::uint64_t load);
    void cancelCurrent();

    std::weak_ptr<WebViewDelegate> delegate_;
    bool scalesPageToFit_ = false;
    std::vector<std::string> history_;
    std::int64_t index_ = -1;

    std::uint64_t load_ = 0;
    bool loading_ = false;
    bool started_ = false;
    std::string pendingURL_;
    bool pendingIsBack_ = false;
};

}  // namespace sys
