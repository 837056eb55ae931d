/*
 * Pins the exact text of an order string: the order of its parts, the joiner and the place of the
 * extra pairs.
 */
#include "rewards/Order.h"

#include <gtest/gtest.h>

namespace {

TEST(OrderTest, SetPartsAreWrittenInTheirFixedOrder) {
    Order order;
    order.amount = "5.0";
    order.tradeNO = "RP1";
    order.partner = "2088";
    // Set but empty, so the part must still show up as appenv="".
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

TEST(OrderTest, ExtraPairsFollowTheSetPartsInTheirOwnOrder) {
    Order order({{"goods_type", "1"}, {"rn_check", ""}});
    order.amount = "5.0";
    order.partner = "2088";
    EXPECT_EQ(order.description(), R"(partner="2088"&total_fee="5.0"&goods_type="1"&rn_check="")");
    // Extra pairs are not sorted, b stays before a, and with no partner the text opens with "&".
    EXPECT_EQ(Order({{"b", "2"}, {"a", "1"}}).description(), R"(&b="2"&a="1")");
}

}  // namespace
