#include "rewards/Order.h"

#include <gtest/gtest.h>

namespace {

TEST(OrderTest, SetPartsAreWrittenInTheirFixedOrder) {
    Order order;
    order.amount = "5.0";
    order.tradeNO = "RP1";
    order.partner = "2088";
    order.appenv = "";
    EXPECT_EQ(order.description(),
              R"(partner="2088"&out_trade_no="RP1"&total_fee="5.0"&appenv="")");
}

TEST(OrderTest, WithoutAPartnerTheStringStartsWithTheJoiner) {
    Order order;
    order.seller = "s@x";
    order.service = "mobile.securitypay.pay";
    EXPECT_EQ(order.description(), R"(&seller_id="s@x"&service="mobile.securitypay.pay")");
    EXPECT_EQ(Order().description(), "");
}

}  // namespace
