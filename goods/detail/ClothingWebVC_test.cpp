#include "goods/detail/ClothingWebVC.h"

#include <gtest/gtest.h>

namespace {

// Links upgraded to https keep their host, path, query and fragment; http's default port, when
// named, goes with the upgrade (TLS would reach the plain server there), any other port stays.
TEST(ClothingWebVCTest, AnHttpLinkOpensOverHttpsOnHttpsOwnPort) {
    struct Case {
        const char* link;
        std::optional<std::string> opened;
    };
    const Case cases[] = {
        {"http://shop.example/1", "https://shop.example/1"},
        {"http://shop.example:80/x", "https://shop.example/x"},
        {"HTTP://Shop.Example:080?q=1#f", "https://Shop.Example?q=1#f"},
        {"http://buyer@shop.example:80", "https://buyer@shop.example"},
        {"http://[::1]:80/x", "https://[::1]/x"},
        {"http://shop.example:8080/x", "https://shop.example:8080/x"},
        {"http://shop.example:800/x", "https://shop.example:800/x"},
        {"https://shop.example:80/x", "https://shop.example:80/x"},
        {"javascript:alert(1)", std::nullopt},
        {"http:///x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ClothingWebVC::purchaseLink(c.link), c.opened) << c.link;
}

}  // namespace
