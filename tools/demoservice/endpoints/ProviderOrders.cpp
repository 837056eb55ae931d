/*
 * Builds placeholder payment details for the two client kits from the order's own values; nothing
 * is signed, stored or sent here.
 */
#include "tools/demoservice/endpoints/ProviderOrders.h"

namespace demoservice {

// Both derived texts follow from the order id alone: order "17" gives noncestr "demo17" and sign
// "demo-sign-17". The timestamp stays a number.
sys::Value weChatPayFields(const std::string& prepayID, const std::string& orderID,
                           std::int64_t now) {
    return sys::Value::dictionary({{"appid", "wx5d0b3a91c7e2f648"},
                                   {"partnerid", "1900000109"},
                                   {"prepayid", prepayID},
                                   {"package", "Sign=WXPay"},
                                   {"noncestr", "demo" + orderID},
                                   {"timestamp", now},
                                   {"sign", "demo-sign-" + orderID}});
}

std::string alipayOrderString(const std::string& orderID, const std::string& price) {
    return "partner=\"2088000000000000\"&out_trade_no=\"" + orderID +
           "\"&subject=\"红包\"&total_fee=\"" + price + "\"&sign=\"demo\"";
}

}  // namespace demoservice
