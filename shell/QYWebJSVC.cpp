/*
 * Examines each navigation of the web view for a bridge link and passes a permitted operation to
 * performBridgeOperation(). That method is empty here, so a subclass supplies the behaviour. The
 * navigation itself goes ahead whatever the outcome.
 */
#include "shell/QYWebJSVC.h"

#include <algorithm>

#include "platform/foundation/URL.h"
#include "shell/AppKeys.h"

namespace {

// Pieces between the separators, as the text says them.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    while (true) {
        const auto at = text.find(separator);
        pieces.emplace_back(text.substr(0, at));
        // The last piece is added before this exit, so the result is never empty: "share" split at
        // "#" gives one piece, "share#" gives "share" and "".
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + separator.size());
    }
    return pieces;
}

bool isServiceHost(const std::string& pageURL) {
    const auto page = sys::URL::parse(pageURL);
    if (!page || page->host.empty()) return false;
    const auto hosts = AppKeys::webHosts();
    // The host must equal a list entry in full; a subdomain of one does not match.
    return std::find(hosts.begin(), hosts.end(), page->host) != hosts.end();
}

}  // namespace

std::optional<QYWebJSVC::BridgeCall> QYWebJSVC::parseBridgeLink(const std::string& text) {
    const std::string prefix = std::string(kBridgeScheme) + "://";
    if (!text.starts_with(prefix)) return std::nullopt;
    const auto pieces = split(text, "://");
    if (pieces.size() < 2 || pieces[0] != kBridgeScheme) return std::nullopt;
    const auto parts = split(pieces[1], "#");
    BridgeCall call{parts[0], std::nullopt};
    if (parts.size() > 1) call.argument = parts[1];
    return call;
}

bool QYWebJSVC::isBridgeOperation(const std::string& operation) {
    return operation == "share";
}

bool QYWebJSVC::shouldStartLoad(sys::WebView& webView, const std::string& url,
                                sys::WebViewNavigationType type) {
    (void)type;
    const auto call = parseBridgeLink(url);
    // The host tested is that of the page now shown, not of the link being followed.
    if (call && isBridgeOperation(call->operation) && isServiceHost(webView.currentURL())) {
        performBridgeOperation(call->operation, call->argument);
    }
    return true;
}

void QYWebJSVC::performBridgeOperation(const std::string& operation,
                                       const std::optional<std::string>& argument) {
    (void)operation;
    (void)argument;
}
