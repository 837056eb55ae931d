/*
 * Shows one page in a web view that viewDidLoad() builds, connects to this screen as delegate and
 * sets loading. After that the delegate calls drive the network indicator and the title, while the
 * bar buttons walk the history or leave. The address is checked once, in the constructor; text
 * that does not parse leaves url_ empty.
 */
#include "shell/QYWebVC.h"

#include "account/SessionSteps.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BarButtonItem.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "platform/uikit/URLCache.h"

namespace {

// Parsing serves only as a test; the text is kept exactly as given.
std::optional<std::string> validURL(const std::string& text) {
    if (!sys::URL::parse(text)) return std::nullopt;
    return text;
}

void showNetworkActivity(bool visible) {
    sys::Application::shared().setNetworkActivityIndicatorVisible(visible);
}

}  // namespace

bool QYWebVC::isWebPage(const std::string& url) {
    const auto parsed = sys::URL::parse(url);
    return parsed && (parsed->scheme == "http" || parsed->scheme == "https");
}

QYWebVC::QYWebVC(const std::string& url) : url_(validURL(url)) {
    setHideNavigationBar(false);
}

void QYWebVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    createLeftBarItem();

    const auto view = this->view();
    webView_ = sys::View::make<sys::WebView>(view->bounds());
    webView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth | sys::AutoresizingFlexibleHeight);
    webView_->setScalesPageToFit(true);
    // Set before loadRequest(), so that the first page also goes through this loader and is
    // dropped if its session ends meanwhile.
    webView_->setPageLoader(inSessionPageLoader());
    view->addSubview(webView_);
    // shared_from_this() needs an owning shared_ptr, so the screen must be created through one.
    // Setting the delegate before the load lets it hear of the start.
    webView_->setDelegate(std::dynamic_pointer_cast<QYWebVC>(shared_from_this()));
    webView_->setBackgroundColor(sys::Color::clear());
    loadRequest();
    // Empties the shared cache, not just this page's entries, once per view load.
    sys::URLCache::shared().removeAllCachedResponses();
}

void QYWebVC::loadRequest() {
    // webView_ is null until viewDidLoad() has made it, so an earlier call does nothing.
    if (url_ && webView_) webView_->loadRequest(*url_);
}

void QYWebVC::back() {
    // After going from page A to page B, the first tap returns to A and the second leaves the
    // screen.
    if (webView_ && webView_->canGoBack()) {
        webView_->goBack();
    } else {
        onRightSwipe();
    }
}

void QYWebVC::close() {
    onRightSwipe();
}

void QYWebVC::createLeftBarItem() {
    const std::weak_ptr<sys::ViewController> weak = weak_from_this();
    // The buttons belong to this screen's own navigation item, so a strong pointer in their
    // actions would keep the screen alive.
    const auto self = [weak] { return std::dynamic_pointer_cast<QYWebVC>(weak.lock()); };

    auto backButton = std::make_shared<sys::Button>(sys::ButtonType::Custom);
    backButton->setImage(sys::Image::named("back_black"));
    backButton->sizeToFit();
    backButton->addAction(sys::ControlEvent::TouchUpInside, [self](sys::Control&) {
        if (const auto screen = self()) screen->back();
    });

    auto closeButton = std::make_shared<sys::Button>(sys::Rect{0, 0, 44, 44});
    closeButton->setTitle(kCloseTitle);
    closeButton->titleLabel()->setFont(sys::Font::system(14));
    closeButton->setTitleColor(sys::Color::black());
    closeButton->addAction(sys::ControlEvent::TouchUpInside, [self](sys::Control&) {
        if (const auto screen = self()) screen->close();
    });

    // The negative spacer pulls the buttons towards the edge and takes index 0, leaving back at 1
    // and close at 2.
    navigationItem()->setLeftBarButtonItems({sys::BarButtonItem::fixedSpace(-8),
                                             std::make_shared<sys::BarButtonItem>(backButton),
                                             std::make_shared<sys::BarButtonItem>(closeButton)});
}

void QYWebVC::didStartLoad(sys::WebView& webView) {
    (void)webView;
    showNetworkActivity(true);
}

void QYWebVC::didFinishLoad(sys::WebView& webView) {
    // Finishing and failing must both switch the indicator off, or it would stay on after the
    // load.
    showNetworkActivity(false);
    setTitle(webView.stringByEvaluatingJavaScript("document.title"));
}

void QYWebVC::didFailLoad(sys::WebView& webView, const sys::Error& error) {
    (void)webView;
    (void)error;
    showNetworkActivity(false);
}
