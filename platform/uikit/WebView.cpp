#include "platform/uikit/WebView.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"

namespace sys {

namespace {

struct Page {
    std::string title;
    std::map<std::string, std::string> elements;
};

struct PageModel {
    std::map<std::string, Page> pages;
    std::map<std::string, Error> errors;
};

PageModel& model() {
    static PageModel shared;
    static const bool registered = (TestReset::add([] { WebView::resetPagesForTesting(); }), true);
    (void)registered;
    return shared;
}

std::string lowerScheme(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return {};
    std::string scheme(url.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

std::optional<Error> loadError(const std::string& url) {
    if (const auto it = model().errors.find(url); it != model().errors.end()) return it->second;
    const std::string scheme = lowerScheme(url);
    for (const char* loadable : {"http", "https", "file", "about", "data"})
        if (scheme == loadable) return std::nullopt;
    return Error{"unsupported URL", WebView::kErrorUnsupportedURL};
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.front())))) s.remove_prefix(1);
    while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.back())) || s.back() == ';'))
        s.remove_suffix(1);
    return s;
}

// The id in document.getElementById('id').innerHTML (either quote), if the script is that.
std::optional<std::string> innerHTMLId(std::string_view script) {
    constexpr std::string_view prefix = "document.getElementById(";
    constexpr std::string_view suffix = ").innerHTML";
    if (!script.starts_with(prefix) || !script.ends_with(suffix)) return std::nullopt;
    std::string_view argument =
        script.substr(prefix.size(), script.size() - prefix.size() - suffix.size());
    if (argument.size() < 2 || (argument.front() != '\'' && argument.front() != '"') ||
        argument.back() != argument.front())
        return std::nullopt;
    return std::string(argument.substr(1, argument.size() - 2));
}

}  // namespace

void WebView::setPageForTesting(std::string url, std::string title,
                                std::map<std::string, std::string> elementsById) {
    model().pages[std::move(url)] = Page{std::move(title), std::move(elementsById)};
}

void WebView::setLoadErrorForTesting(std::string url, Error error) {
    model().errors[std::move(url)] = std::move(error);
}

void WebView::resetPagesForTesting() {
    model().pages.clear();
    model().errors.clear();
}

// ---- Loads

void WebView::loadRequest(const std::string& url) {
    navigate(url, WebViewNavigationType::Other);
}

void WebView::simulateLinkClick(const std::string& url) {
    navigate(url, WebViewNavigationType::LinkClicked);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    navigate(history_[static_cast<std::size_t>(index_ - 1)], WebViewNavigationType::BackForward);
}

void WebView::navigate(const std::string& url, WebViewNavigationType type) {
    if (const auto listener = delegate(); listener && !listener->shouldStartLoad(*this, url, type))
        return;
    cancelCurrent();
    ++load_;
    loading_ = true;
    pendingURL_ = url;
    pendingIsBack_ = type == WebViewNavigationType::BackForward;
    std::weak_ptr<View> weak = weak_from_this();
    const std::uint64_t load = load_;
    RunLoop::main().post([weak, load] {
        if (auto self = std::static_pointer_cast<WebView>(weak.lock())) self->start(load);
    });
}

void WebView::cancelCurrent() {
    if (!loading_) return;
    loading_ = false;
    if (!started_) return;
    started_ = false;
    if (const auto listener = delegate())
        listener->didFailLoad(*this, Error{"cancelled", kErrorCancelled});
}

void WebView::start(std::uint64_t load) {
    if (load != load_ || !loading_) return;
    started_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    RunLoop::main().post([weak, load] {
        if (auto self = std::static_pointer_cast<WebView>(weak.lock())) self->finish(load);
    });
    if (const auto listener = delegate()) listener->didStartLoad(*this);
}

void WebView::finish(std::uint64_t load) {
    if (load != load_ || !loading_) return;
    loading_ = false;
    started_ = false;
    if (const auto error = loadError(pendingURL_)) {
        if (const auto listener = delegate()) listener->didFailLoad(*this, *error);
        return;
    }
    if (pendingIsBack_ && canGoBack()) {
        --index_;
    } else {
        history_.resize(static_cast<std::size_t>(index_ + 1));
        history_.push_back(pendingURL_);
        index_ = static_cast<std::int64_t>(history_.size()) - 1;
    }
    if (const auto listener = delegate()) listener->didFinishLoad(*this);
}

std::string WebView::currentURL() const {
    return index_ < 0 ? std::string() : history_[static_cast<std::size_t>(index_)];
}

std::string WebView::stringByEvaluatingJavaScript(std::string_view script) const {
    const auto page = model().pages.find(currentURL());
    if (index_ < 0 || page == model().pages.end()) return {};
    script = trimmed(script);
    if (script == "document.title") return page->second.title;
    if (const auto id = innerHTMLId(script)) {
        const auto element = page->second.elements.find(*id);
        return element == page->second.elements.end() ? std::string() : element->second;
    }
    return {};
}

}  // namespace sys
