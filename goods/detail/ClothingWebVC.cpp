#include "goods/detail/ClothingWebVC.h"

#include "account/UserCenter.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/TaokeManager.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/ClassRegistry.h"
#include "shell/HttpRequestEngine.h"

namespace {

constexpr const char* kVisitPath = "/api/counts/taobao";

// "80", however many zeros lead.
bool isHttpDefaultPort(std::string_view port) {
    const std::size_t digits = port.find_first_not_of('0');
    return digits != std::string_view::npos && port.substr(digits) == "80" &&
           port.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

ClothingWebVC::ClothingWebVC(const std::string& url)
    : QYWebVC(purchaseLink(url).value_or(std::string())) {}

std::optional<std::string> ClothingWebVC::purchaseLink(const std::string& url) {
    const auto parsed = sys::URL::parse(url);
    if (!parsed || !parsed->hasAuthority || parsed->host.empty()) return std::nullopt;
    if (parsed->scheme == "https") return url;
    if (parsed->scheme != "http") return std::nullopt;
    // The same page over TLS: the purchase and its payment never go in the clear.
    std::string upgraded = "https" + url.substr(std::string_view("http").size());
    // http's own port named would send TLS to the plain server: https's own is asked instead.
    if (isHttpDefaultPort(parsed->port)) {
        const std::size_t authority = std::string_view("https://").size();
        const std::size_t end = std::min(upgraded.find_first_of("/?#", authority), upgraded.size());
        upgraded.erase(end - parsed->port.size() - 1, parsed->port.size() + 1);
    }
    return upgraded;
}

std::vector<std::string> ClothingWebVC::cashierOrderIds(const std::string& url) {
    std::vector<std::string> ids;
    const auto parsed = sys::URL::parse(url);
    if (!parsed || parsed->scheme != "https" || parsed->host != kCashierHost ||
        !parsed->port.empty() || (parsed->path != kTradePayPath && parsed->path != kBatchPayPath) ||
        !parsed->query) {
        return ids;
    }
    const std::string& query = *parsed->query;
    for (std::size_t start = 0; start <= query.size();) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view piece(query.data() + start, end - start);
        const std::size_t equals = piece.find('=');
        if (equals != std::string_view::npos &&
            sys::percentDecode(piece.substr(0, equals)) == kOrderIdKey) {
            // The id ends at a second "=".
            const std::string_view value = piece.substr(equals + 1);
            const std::string id = sys::percentDecode(value.substr(0, value.find('=')));
            if (!id.empty()) ids.push_back(id);
        }
        start = end + 1;
    }
    return ids;
}

void ClothingWebVC::viewDidAppear(bool animated) {
    QYWebVC::viewDidAppear(animated);
    requestScanRecord();
}

bool ClothingWebVC::shouldStartLoad(sys::WebView&, const std::string& url,
                                    sys::WebViewNavigationType) {
    for (const std::string& id : cashierOrderIds(url)) {
        if (!reportedOrders_.contains(id)) updateSuccessData(id);
    }
    return true;
}

void ClothingWebVC::requestScanRecord() {
    if (!UserCenter::hasLogin()) return;
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kVisitPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()},
                                {"type", model_ ? model_->source() : std::string()},
                                {"gid", model_ ? model_->gid() : std::string()},
                                {"uid", model_ ? model_->userID() : std::string()}}),
        shared_from_this(), [](const auto&, const sys::Value&) {},
        [](const auto&, const sys::Error&) {});
}

void ClothingWebVC::updateSuccessData(const std::string& orderId) {
    // Kept for the buyer until the service took it, as a trade of the kit is: a report that
    // fails, or is never answered, goes out again (with the next cashier request or his next
    // session); one on its way is not sent twice.
    const std::weak_ptr<ClothingWebVC> weakSelf =
        std::static_pointer_cast<ClothingWebVC>(shared_from_this());
    TaokeManager::keepPageTrade(UserCenter::currentUserID(), model_.get(), orderId,
                                [weakSelf, orderId] {
                                    if (const auto self = weakSelf.lock()) {
                                        self->reportedOrders_.insert(orderId);
                                    }
                                });
    TaokeManager::reportKeptTrades();
}
