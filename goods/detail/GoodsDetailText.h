#pragma once

#include <optional>
#include <string>

#include "platform/uikit/AttributedString.h"

// Texts the goods detail screens show alike.
namespace GoodsDetailText {

// "推荐尺码 <size> (供参考)" with the size in blue, else the size note, both in grey 11-point
// text; none when both are empty.
std::optional<sys::AttributedString> sizeAdvice(const std::string& adjustSize,
                                                const std::string& sizeMsg);
// "￥" and the price.
std::string price(const std::string& price);

}  // namespace GoodsDetailText
