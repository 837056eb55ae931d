#pragma once

#include <string>

// One shareable goods read from a share page: its title, text, picture address and link.
struct ShareGoodsItem {
    std::string title;
    std::string content;
    std::string imgUrl;
    std::string url;
    friend bool operator==(const ShareGoodsItem&, const ShareGoodsItem&) = default;
};
