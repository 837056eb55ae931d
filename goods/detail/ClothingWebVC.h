#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "shell/QYWebVC.h"

class TJGoodsItem;

// The purchase web page of a goods without a mall open id: the goods' advertising link in the
// web screen. Each appearance reports a visit; the pages the person reaches are watched for the
// payment cashier, whose order ids are reported as purchases.
class ClothingWebVC : public QYWebVC {
public:
    static constexpr const char* kCashierHost = "mclient.alipay.com";
    static constexpr const char* kTradePayPath = "/w/trade_pay.do";
    static constexpr const char* kBatchPayPath = "/batch_payment.do";
    static constexpr const char* kOrderIdKey = "pay_order_id";

    // An https link opens, an http one as https; any other text gives a page that loads
    // nothing.
    explicit ClothingWebVC(const std::string& url);

    // The address the page opens for a link: an https one as it is, an http one upgraded to
    // https (without http's default port, when it names it); none for anything else.
    static std::optional<std::string> purchaseLink(const std::string& url);
    // The order ids a request to the cashier carries ("pay_order_id" in its query, decoded);
    // none for any other address.
    static std::vector<std::string> cashierOrderIds(const std::string& url);

    const std::shared_ptr<TJGoodsItem>& model() const { return model_; }
    void setModel(std::shared_ptr<TJGoodsItem> record) { model_ = std::move(record); }

    void viewDidAppear(bool animated) override;
    // Reports each order id of a cashier request until the service took it; every request
    // loads.
    bool shouldStartLoad(sys::WebView& webView, const std::string& url,
                         sys::WebViewNavigationType type) override;
    void requestScanRecord();
    void updateSuccessData(const std::string& orderId);

private:
    std::shared_ptr<TJGoodsItem> model_;
    // The order ids the service took from this page.
    std::set<std::string> reportedOrders_;
};
