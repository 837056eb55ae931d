#pragma once

#include <memory>
#include <string>

#include "platform/uikit/WebView.h"

namespace sys {
class ActivityIndicatorView;
class NavigationController;
class GestureRecognizer;
}  // namespace sys

// The picture-and-text page of a goods, laid over the whole navigation controller: it grows
// out of the centre, hides the status bar while shown and closes on a tap anywhere. The status
// bar shows again whenever the page goes, however it goes.
class QYImageTextView : public sys::View, public sys::WebViewDelegate {
public:
    static constexpr double kDuration = 0.5;

    // White, hidden, clipping; the page starts loading at once.
    QYImageTextView(sys::Rect frame, std::string url);
    ~QYImageTextView() override;

    // The page of a goods on the API host, the goods id escaped as a query value; none for an
    // empty id.
    static std::optional<std::string> detailUrlOfGoods(const std::string& gid);

    // Lays the page of a goods over the navigation controller's view and grows it; nothing
    // for an empty id or without a navigation controller.
    static void showForGoods(const std::shared_ptr<sys::NavigationController>& navigator,
                             const std::string& gid);

    void showQYimageTextViewAnimation(bool animated);
    // Shrinks into the centre, then leaves its super view.
    void hiddenQYimageTextViewAnimation(bool animated);
    void tap(sys::GestureRecognizer& recognizer);
    void touchesEnded(const std::vector<sys::Touch>& touches) override;
    void willMoveToWindow(sys::Window* newWindow) override;

    void didStartLoad(sys::WebView& webView) override;
    void didFinishLoad(sys::WebView& webView) override;

    const std::string& url() const { return url_; }
    const std::shared_ptr<sys::WebView>& webView() const { return webView_; }
    const std::shared_ptr<sys::ActivityIndicatorView>& actView() const { return actView_; }

protected:
    void afterInit() override;

private:
    void createWebView();
    void showStatusBarAgain();

    std::string url_;
    std::shared_ptr<sys::WebView> webView_;
    std::shared_ptr<sys::ActivityIndicatorView> actView_;
    // The page has hidden the status bar and not shown it again yet.
    bool hidesStatusBar_ = false;
};
