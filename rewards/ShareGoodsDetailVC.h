#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/WebView.h"
#include "rewards/ShareGoodsItem.h"
#include "ui/TNBaseViewController.h"

// A web screen that reads the shareable goods of its page once the page has loaded (the
// elements "num", then "title_<i>", "content_<i>", "photo_<i>" and "url_<i>" for i from 1) and
// hands them to its owner when the page follows a "click" link (which it does not load). Before
// the first page has loaded the owner is handed none.
class ShareGoodsDetailVC : public TNBaseViewController, public sys::WebViewDelegate {
public:
    using CallBack = std::function<void(const std::optional<std::vector<ShareGoodsItem>>& items)>;

    explicit ShareGoodsDetailVC(std::string url);

    void viewDidLoad() override;

    bool shouldStartLoad(sys::WebView& webView, const std::string& url,
                         sys::WebViewNavigationType type) override;
    void didFinishLoad(sys::WebView& webView) override;

    void setCallBack(CallBack callBack) { callBack_ = std::move(callBack); }
    const std::shared_ptr<sys::WebView>& webView() const { return webView_; }
    const std::optional<std::vector<ShareGoodsItem>>& sharedArray() const { return sharedArray_; }

private:
    std::string url_;
    CallBack callBack_;
    std::shared_ptr<sys::WebView> webView_;
    std::optional<std::vector<ShareGoodsItem>> sharedArray_;
};
