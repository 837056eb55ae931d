#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/WebView.h"
#include "ui/TNBaseViewController.h"

// One page of the service in a web view: the page's title as the screen's title, a back button
// that walks the page history back before leaving, and a close button that leaves at once.
class QYWebVC : public TNBaseViewController, public sys::WebViewDelegate {
public:
    static constexpr const char* kCloseTitle = "关闭";

    // A text that is no URL gives a screen that loads nothing.
    explicit QYWebVC(const std::string& url);

    // True for an http or https address: the only pages outside input may open here.
    static bool isWebPage(const std::string& url);

    void viewDidLoad() override;
    // Loads the URL; nothing without one.
    void loadRequest();
    void back();
    void close();
    void createLeftBarItem();

    const std::shared_ptr<sys::WebView>& webView() const { return webView_; }
    const std::optional<std::string>& URL() const { return url_; }

    void didStartLoad(sys::WebView& webView) override;
    void didFinishLoad(sys::WebView& webView) override;
    void didFailLoad(sys::WebView& webView, const sys::Error& error) override;

private:
    std::shared_ptr<sys::WebView> webView_;
    std::optional<std::string> url_;
};
