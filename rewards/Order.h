#pragma once

#include <optional>
#include <string>

// An Alipay order-info string built from its parts: each part that is set is written as
// key="value", joined by "&", in a fixed order. (The
// service sends the app finished order strings; this builds one where an order is made here.)
class Order {
public:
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

    std::string description() const;
};
