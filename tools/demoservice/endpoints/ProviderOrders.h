#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace demoservice {

// The demo has no payment provider: these are the order details a provider's server would
// sign for the client's WeChat and Alipay kits. The demo kits accept any of them and report a
// confirmed payment back by the prepay id (WeChat) or the order id (Alipay).
sys::Value weChatPayFields(const std::string& prepayID, const std::string& orderID,
                           std::int64_t now);
std::string alipayOrderString(const std::string& orderID, const std::string& price);

}  // namespace demoservice
