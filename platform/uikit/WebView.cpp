/*
 * Shows web pages as a column of native labels and pictures inside a scroll view. A load passes
 * from navigate() through start() and fetch() to received() or fail(), with the delegate told
 * along the way; show() then records the page in the history and render() builds its views. The
 * steps run later on the main run loop, so each carries the id of its load and does nothing once
 * that load was stopped or replaced. Pictures are guarded in the same way by a render generation.
 * reflow() sets the frames, after a render, a picture or a layout pass.
 */
#include "platform/uikit/WebView.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/WebPageLoader.h"

namespace sys {

namespace {

constexpr double kTextSize = 15;

// Reduces a script such as " document.title ; " to the bare expression that can be compared.
// Semicolons are dropped at the end but not at the start.
std::string_view trimmedScript(std::string_view s) {
    while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.front())))) s.remove_prefix(1);
    // The cast matters because isspace is undefined for negative values, which the bytes of
    // non-ASCII text are where char is signed.
    while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.back())) || s.back() == ';'))
        s.remove_suffix(1);
    return s;
}

// The id in document.getElementById('id').innerHTML (either quote), if the script is that.
std::optional<std::string> innerHTMLId(std::string_view script) {
    constexpr std::string_view prefix = "document.getElementById(";
    constexpr std::string_view suffix = ").innerHTML";
    if (!script.starts_with(prefix) || !script.ends_with(suffix)) return std::nullopt;
    // The lengths cannot underflow: the suffix starts with a parenthesis that the prefix does not
    // contain, so the two never overlap in a matching script.
    std::string_view argument =
        script.substr(prefix.size(), script.size() - prefix.size() - suffix.size());
    // At least two characters, or a lone quote would count as both the opening and the closing
    // one.
    if (argument.size() < 2 || (argument.front() != '\'' && argument.front() != '"') ||
        argument.back() != argument.front())
        return std::nullopt;
    return std::string(argument.substr(1, argument.size() - 2));
}

// Answers an empty scheme for a URL that does not parse, which isWebScheme() then refuses.
std::string schemeOf(const std::string& url) {
    const auto parsed = URL::parse(url);
    return parsed ? parsed->scheme : std::string();
}

bool isWebScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

// Pages are text; anything else (a picture, a download) is not shown as a page.
bool isShowable(const std::string& contentType) {
    // A missing type counts as a page. The plain comparisons rely on the loader giving the type in
    // lower case and without parameters.
    return contentType.empty() || contentType.starts_with("text/") ||
           contentType == "application/xhtml+xml";
}

double headingSize(int level) {
    switch (level) {
        case 1:
            return 22;
        case 2:
            return 19;
        case 3:
            return 17;
        // Deeper levels stay one point above kTextSize, so they still stand out from the text.
        default:
            return 16;
    }
}

std::shared_ptr<Label> textView(const std::string& text, Font font, Color color) {
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(std::move(font));
    label->setTextColor(color);
    label->setNumberOfLines(0);
    return label;
}

}  // namespace

WebView::WebView() : WebView(Rect{0, 0, 0, 0}) {}

// The base class is built before the members, so bounds() already reflects the frame when the
// scroll view is created.
WebView::WebView(Rect frame) : View(frame), scrollView_(std::make_shared<ScrollView>(bounds())) {
    scrollView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(scrollView_);
}

// Cancels without telling the delegate. Steps already posted hold weak pointers and find no view.
// The picture list also keeps the cancel functions of pictures that have arrived, so a loader must
// accept a cancel after its answer.
WebView::~WebView() {
    if (current_.cancelFetch) current_.cancelFetch();
    for (const auto& cancel : pictureFetches_) cancel();
}

// The view must be owned by a shared_ptr: shared_from_this() throws otherwise, and so it cannot be
// used from the constructor. Loading and rendering both come through here.
std::weak_ptr<WebView> WebView::weakSelf() {
    return std::static_pointer_cast<WebView>(shared_from_this());
}

// ---- Loads

void WebView::loadRequest(const std::string& url) {
    navigate(url, WebViewNavigationType::Other);
}

void WebView::followLink(const std::string& url) {
    navigate(url, WebViewNavigationType::LinkClicked);
}

void WebView::goBack() {
    if (!canGoBack()) return;
    // The index is not moved yet. show() does that once the page is there, so a step back that
    // fails or is refused leaves the history as it was.
    navigate(history_[static_cast<std::size_t>(index_ - 1)], WebViewNavigationType::BackForward);
}

void WebView::stopLoading() {
    // The page on show stays, and its pictures go on loading.
    cancelCurrent();
}

// Unlike navigate(), this does not ask the delegate for permission. The base URL also becomes the
// page's entry in the history.
void WebView::loadHTMLString(std::string_view html, const std::string& baseURL) {
    cancelCurrent();
    current_ = Load{nextLoad_++, baseURL, WebViewNavigationType::Other, 0, {}};
    loading_ = true;
    const std::uint64_t load = current_.id;
    auto weak = weakSelf();
    // The text is copied into the step, as the caller's string may be gone when it runs.
    RunLoop::main().post(unbound([weak, load, page = Data(html.begin(), html.end()), baseURL] {
        const auto self = weak.lock();
        if (!self || self->current_.id != load || !self->loading_) return;
        // Set before the delegate hears of the start, so that a stopLoading() from inside
        // didStartLoad is answered with didFailLoad. received() then checks the load again and
        // drops it.
        self->started_ = true;
        if (const auto listener = self->delegate()) listener->didStartLoad(*self);
        self->received(load, baseURL, "text/html", page);
    }));
}

void WebView::navigate(const std::string& url, WebViewNavigationType type) {
    // A refusal returns before anything is cancelled, so a load already under way continues.
    if (const auto listener = delegate(); listener && !listener->shouldStartLoad(*this, url, type))
        return;
    cancelCurrent();
    // The fresh id is what makes the steps of earlier loads stale.
    current_ = Load{nextLoad_++, url, type, 0, {}};
    loading_ = true;
    const std::uint64_t load = current_.id;
    auto weak = weakSelf();
    RunLoop::main().post(unbound([weak, load] {
        if (const auto self = weak.lock()) self->start(load);
    }));
}

void WebView::cancelCurrent() {
    if (!loading_) return;
    // State is cleared and the cancel function moved out before anything foreign is called, so a
    // nested call finds nothing left to cancel.
    loading_ = false;
    if (auto cancel = std::exchange(current_.cancelFetch, nullptr)) cancel();
    // The delegate hears of a failure only if it was told of the start; a load cancelled while
    // still queued ends silently.
    if (!std::exchange(started_, false)) return;
    if (const auto listener = delegate())
        listener->didFailLoad(*this, Error{"cancelled", kErrorCancelled});
}

void WebView::start(std::uint64_t load) {
    if (load != current_.id || !loading_) return;
    started_ = true;
    if (const auto listener = delegate()) listener->didStartLoad(*this);
    fetch(load);
}

// Runs once for the first address and again for each redirect that is followed, under the same
// load id. The address is read from current_, where the redirect has put it.
void WebView::fetch(std::uint64_t load) {
    if (load != current_.id || !loading_) return;
    const std::string url = current_.url;
    const std::string scheme = schemeOf(url);
    auto weak = weakSelf();
    if (url == "about:blank") {
        // Posted and not called directly, so that this answer comes later, as one from the loader
        // does.
        RunLoop::main().post(unbound([weak, load, url] {
            if (const auto self = weak.lock()) self->received(load, url, "text/html", {});
        }));
        return;
    }
    // A web view without a loader reports web addresses as unsupported too.
    if (!isWebScheme(scheme) || !loader_) {
        RunLoop::main().post(unbound([weak, load] {
            if (const auto self = weak.lock())
                self->fail(load, Error{"unsupported URL", kErrorUnsupportedURL});
        }));
        return;
    }
    // The view's own step: how long its answer is heard is the loader's to decide (the app's
    // loader binds it to the session the load began under).
    current_.cancelFetch = loader_->load(
        url, unbound([weak, load, url](const std::optional<WebPageLoader::Response>& response,
                                       const std::optional<Error>& error) {
            const auto self = weak.lock();
            if (!self || load != self->current_.id || !self->loading_) return;
            // This fetch has answered, so there is nothing to cancel until a redirect starts the
            // next one.
            self->current_.cancelFetch = nullptr;
            if (error || !response) {
                self->fail(load, error.value_or(Error{"no answer", kErrorCancelled}));
                return;
            }
            // The status code is not looked at: an error answer with a text body is shown as a
            // page.
            if (response->redirectURL.empty()) {
                self->received(load, url, response->contentType, response->body);
                return;
            }
            // Every redirect is a navigation of its own for the delegate to decide.
            if (++self->current_.redirects > kMaxRedirects) {
                // The count is raised before it is compared, so kMaxRedirects redirects are
                // followed and the next one fails.
                self->fail(load, Error{"too many redirects", kErrorTooManyRedirects});
                return;
            }
            const std::string target = response->redirectURL;
            if (const auto listener = self->delegate();
                listener &&
                !listener->shouldStartLoad(*self, target, WebViewNavigationType::Other)) {
                // Reported as a failure, unlike a refusal in navigate(), because didStartLoad has
                // already gone out.
                self->fail(load, Error{"redirect refused", kErrorCancelled});
                return;
            }
            self->current_.url = target;
            self->fetch(load);
        }));
}

void WebView::received(std::uint64_t load, const std::string& url, const std::string& contentType,
                       const Data& body) {
    if (load != current_.id || !loading_) return;
    if (!isShowable(contentType)) {
        fail(load, Error{"cannot show " + contentType, kErrorCannotShowContent});
        return;
    }
    // Cleared before the delegate is called, so a load it starts from didFinishLoad does not
    // cancel this one and report it as failed. fail() keeps the same order.
    loading_ = false;
    started_ = false;
    show(url, HtmlDocument::parse(body, url), current_.type == WebViewNavigationType::BackForward);
    if (const auto listener = delegate()) listener->didFinishLoad(*this);
}

void WebView::fail(std::uint64_t load, const Error& error) {
    if (load != current_.id || !loading_) return;
    loading_ = false;
    started_ = false;
    if (const auto listener = delegate()) listener->didFailLoad(*this, error);
}

// With a, b, c in the history and c on show, a step back moves the index to b. A new page d then
// cuts the list to a, b and is appended, giving a, b, d.
void WebView::show(const std::string& url, HtmlDocument document, bool steppedBack) {
    if (steppedBack && canGoBack()) {
        --index_;
        // Written again because a redirect may have led the step back to another address.
        history_[static_cast<std::size_t>(index_)] = url;
    } else {
        // Before the first page index_ is -1, and this leaves an empty list.
        history_.resize(static_cast<std::size_t>(index_ + 1));
        history_.push_back(url);
        index_ = static_cast<std::int64_t>(history_.size()) - 1;
    }
    document_ = std::move(document);
    render();
}

std::string WebView::currentURL() const {
    return index_ < 0 ? std::string() : history_[static_cast<std::size_t>(index_)];
}

// Runs no script. It recognises document.title and the innerHTML of an element by id, and answers
// an empty string for other scripts, for an unknown id, and before the first page.
std::string WebView::stringByEvaluatingJavaScript(std::string_view script) const {
    if (index_ < 0) return {};
    script = trimmedScript(script);
    if (script == "document.title") return document_.title();
    if (const auto id = innerHTMLId(script)) {
        const std::string* text = document_.textOfElement(*id);
        return text ? *text : std::string();
    }
    return {};
}

// ---- The page's views

void WebView::render() {
    // Makes the answers for the previous page's pictures stale, even if one still arrives after
    // its cancel.
    ++renderGeneration_;
    for (const auto& cancel : std::exchange(pictureFetches_, {})) cancel();
    for (const auto& view : std::exchange(blockViews_, {})) view->removeFromSuperview();

    const auto weak = weakSelf();
    const auto& blocks = document_.blocks();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const HtmlDocument::Block& block = blocks[i];
        ViewPtr view;
        switch (block.kind) {
            case HtmlDocument::Block::Kind::Heading:
                view = textView(block.text, Font::boldSystem(headingSize(block.level)),
                                Color::black());
                break;
            case HtmlDocument::Block::Kind::Text:
                view = textView(block.text, Font::system(kTextSize), Color::rgb255(51, 51, 51));
                break;
            case HtmlDocument::Block::Kind::Link:
                view = textView(block.text, Font::system(kTextSize), Color::rgb255(26, 115, 232));
                break;
            case HtmlDocument::Block::Kind::Image: {
                auto picture = std::make_shared<ImageView>();
                picture->setContentMode(ContentMode::ScaleAspectFit);
                // Set first, so a linked picture keeps its source as identifier; the link address
                // is used below only where none is set.
                picture->setAccessibilityIdentifier(block.src);
                view = std::move(picture);
                break;
            }
        }
        if (!block.href.empty()) {
            view->setUserInteractionEnabled(true);
            if (view->accessibilityIdentifier().empty())
                view->setAccessibilityIdentifier(block.href);
            view->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
                [weak, href = block.href](GestureRecognizer& tap) {
                    // The handler may run for other states of the gesture, and the link is to be
                    // followed once, at its end. The weak pointer keeps the recognizer, which the
                    // view tree holds, from keeping the web view alive.
                    if (tap.state() != GestureRecognizerState::Ended) return;
                    if (const auto self = weak.lock()) self->followLink(href);
                }));
        }
        scrollView_->addSubview(view);
        // Views are stored in block order, one for each block: reflow() and the picture answers
        // find a view by its block's index. The picture load therefore starts after this.
        blockViews_.push_back(std::move(view));
        if (block.kind == HtmlDocument::Block::Kind::Image) loadPicture(i);
    }
    scrollView_->setContentOffset({0, 0});
    reflow();
}

void WebView::loadPicture(std::size_t index) {
    const std::string& src = document_.blocks()[index].src;
    // A picture without a web address, or without a loader, stays empty and reports nothing.
    if (!loader_ || !isWebScheme(schemeOf(src))) return;
    const auto weak = weakSelf();
    const std::uint64_t generation = renderGeneration_;
    pictureFetches_.push_back(loader_->load(
        src,
        unbound([weak, generation, index](const std::optional<WebPageLoader::Response>& response,
                                          const std::optional<Error>&) {
            const auto self = weak.lock();
            // The generation has to be checked before the index is used, as a newer page may have
            // fewer views.
            if (!self || self->renderGeneration_ != generation || !response) return;
            if (response->statusCode < 200 || response->statusCode > 299) return;
            const auto image = Image::decode(response->body);
            if (!image) return;
            std::static_pointer_cast<ImageView>(self->blockViews_[index])->setImage(image);
            // The picture's own size may be known only now, and the blocks below it have to move.
            self->reflow();
        })));
}

void WebView::reflow() {
    // Stays at zero when the view is narrower than its padding, as it is with an empty frame.
    const double width = std::max(0.0, bounds().width() - 2 * kPadding);
    double y = kPadding;
    const auto& blocks = document_.blocks();
    for (std::size_t i = 0; i < blockViews_.size(); ++i) {
        const HtmlDocument::Block& block = blocks[i];
        const ViewPtr& view = blockViews_[i];
        Size size{width, 0};
        if (block.kind == HtmlDocument::Block::Kind::Image) {
            const auto picture = std::static_pointer_cast<ImageView>(view);
            // The size given by the page wins if both sides are positive; otherwise the loaded
            // picture's own size is taken. With neither, the height stays 0.
            Size natural{block.width, block.height};
            if (const auto image = picture->image();
                image && (natural.width <= 0 || natural.height <= 0))
                natural = image->size();
            if (natural.width > 0 && natural.height > 0) {
                // Pictures are shrunk to the column but not enlarged: in a width of 300, one of
                // 600 x 400 is shown as 300 x 200, while one of 100 x 50 keeps its size.
                const double shown = std::min(width, natural.width);
                size = {shown, natural.height * shown / natural.width};
            }
        } else {
            size.height = view->sizeThatFits({width, 0}).height;
        }
        view->setFrame({kPadding, y, size.width, size.height});
        // A block without height adds no spacing, so a picture still on its way leaves no gap.
        if (size.height > 0) y += size.height + kBlockSpacing;
    }
    // Takes back the spacing added after the last block, leaving just the padding below it.
    scrollView_->setContentSize({bounds().width(), y + kPadding - kBlockSpacing});
}

void WebView::layoutSubviews() {
    View::layoutSubviews();
    // Text wraps at the view's width, so a new width changes heights and moves the blocks below.
    reflow();
}

}  // namespace sys
