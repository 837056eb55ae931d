/*
 * Loads a page into a web view and reads the goods out of its markup by running small scripts in
 * it. The first finished load fills sharedArray_, which later loads leave alone. A navigation
 * whose decoded address contains "click" is stopped and becomes a call to the owner with whatever
 * sharedArray_ holds at that moment.
 */
#include "rewards/ShareGoodsDetailVC.h"

#include <algorithm>

#include "account/SessionSteps.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/TextNumbers.h"

namespace {

std::string elementText(const sys::WebView& webView, const std::string& id) {
    return webView.stringByEvaluatingJavaScript("document.getElementById('" + id + "').innerHTML");
}

// innerHTML writes a bare ampersand as "&amp;", so a link read that way has to be turned back. The
// search goes on one past the "&" just written, so one level is undone: "&amp;amp;" becomes
// "&amp;", not "&".
std::string withPlainAmpersands(std::string link) {
    for (std::size_t at = link.find("&amp;"); at != std::string::npos;
         at = link.find("&amp;", at + 1)) {
        link.replace(at, 5, "&");
    }
    return link;
}

}  // namespace

ShareGoodsDetailVC::ShareGoodsDetailVC(std::string url) : url_(std::move(url)) {
    setHideNavigationBar(false);
}

void ShareGoodsDetailVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    webView_ = sys::View::make<sys::WebView>(view()->bounds());
    webView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    // The loader and the delegate are in place before loadRequest, so the first load already goes
    // through both.
    webView_->setPageLoader(inSessionPageLoader());
    webView_->setDelegate(std::dynamic_pointer_cast<ShareGoodsDetailVC>(shared_from_this()));
    view()->addSubview(webView_);
    webView_->loadRequest(url_);
}

void ShareGoodsDetailVC::didFinishLoad(sys::WebView& webView) {
    // An engaged list ends the reading, even an empty one.
    if (sharedArray_) return;
    // An entry is kept only for its link element, so entries past the page's elements with an
    // id cannot count; the bound keeps a page's absurd "num" from holding the screen up.
    const auto count = std::min(sys::TextNumbers::integerValue(elementText(webView, "num")),
                                static_cast<std::int64_t>(webView.document().elementCount()));
    std::vector<ShareGoodsItem> items;
    // Ids count from 1. A count of 0 or less skips the loop and still leaves an engaged, empty
    // list, which tells "read, nothing found" from "not read yet".
    for (std::int64_t i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        ShareGoodsItem item{elementText(webView, "title_" + n),
                            elementText(webView, "content_" + n),
                            elementText(webView, "photo_" + n),
                            withPlainAmpersands(elementText(webView, "url_" + n))};
        if (!item.url.empty()) items.push_back(std::move(item));
    }
    sharedArray_ = std::move(items);
}

bool ShareGoodsDetailVC::shouldStartLoad(sys::WebView&, const std::string& url,
                                         sys::WebViewNavigationType) {
    // Decoding first lets "/go/cl%69ck" match. The word may stand anywhere in the address, its
    // query included.
    if (sys::percentDecode(url).find("click") == std::string::npos) return true;
    if (callBack_) callBack_(sharedArray_);
    return false;
}
