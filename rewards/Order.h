#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// An Alipay order-info string built from its parts: each part that is set is written as
// key="value", joined by "&", in a fixed order, then the extra pairs it was made with, in their
// order. (The
// service sends the app finished order strings; this builds one where an order is made here.)
class Order {
public:
    using ExtraParams = std::vector<std::pair<std::string, std::string>>;

    Order() = default;
    explicit Order(ExtraParams extraParams) : extraParams_(std::move(extraParams)) {}

    std::optional<std::string> partner;
    std::optional<std::string> seller;
    std::optional<std::string> tradeNO;
    std::optional<std::string> productName;
    std::optional<std::string> productDescription;
    std::optional<std::string> amount;
    std::optional<std::string> notifyURL;
    std::optional<std::string> service;
    std::optional<std::string> paymentType;
    std::optional<std::string> inputCharset;
    std::optional<std::string> itBPay;
    std::optional<std::string> showUrl;
    std::optional<std::string> rsaDate;
    std::optional<std::string> appID;
    std::optional<std::string> appenv;

    const ExtraParams& extraParams() const { return extraParams_; }

    std::string description() const;

private:
    ExtraParams extraParams_;
};
