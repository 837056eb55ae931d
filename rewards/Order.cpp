/*
 * Writes an order out by walking a table of pointers to its optional fields, so the table's row
 * order is the order of the text and a new field needs a row here to appear.
 */
#include "rewards/Order.h"

#include <string_view>
#include <utility>

std::string Order::description() const {
    const std::pair<const char*, const std::optional<std::string>*> parts[] = {
        {"partner", &partner},
        {"seller_id", &seller},
        {"out_trade_no", &tradeNO},
        {"subject", &productName},
        {"body", &productDescription},
        {"total_fee", &amount},
        {"notify_url", &notifyURL},
        {"service", &service},
        {"payment_type", &paymentType},
        {"_input_charset", &inputCharset},
        {"it_b_pay", &itBPay},
        {"show_url", &showUrl},
        {"sign_date", &rsaDate},
        {"app_id", &appID},
        {"appenv", &appenv},
    };
    std::string text;
    for (const auto& [key, value] : parts) {
        // Unset and empty differ: an unset part is skipped, while one set to "" is still written,
        // as body="".
        if (!*value) continue;
        // Only the partner, always first, goes without the joining "&".
        if (std::string_view(key) != "partner") text += '&';
        text += std::string(key) + "=\"" + **value + '"';
    }
    for (const auto& [key, value] : extraParams_) text += '&' + key + "=\"" + value + '"';
    return text;
}
