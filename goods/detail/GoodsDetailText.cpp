/*
 * Builds the size hint and price text; the size hint prefers an actual size over the note and
 * gives nothing when both are empty.
 */
#include "goods/detail/GoodsDetailText.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/TextRange.h"
#include "ui/GlobalConfig.h"

namespace GoodsDetailText {

std::optional<sys::AttributedString> sizeAdvice(const std::string& adjustSize,
                                                const std::string& sizeMsg) {
    const sys::Font font = sys::Font::system(11);
    const sys::Color grey = sys::Color::white(1.0 / 3);
    if (!adjustSize.empty()) {
        const std::string text = "推荐尺码 " + adjustSize + " (供参考)";
        sys::AttributedString advice(text, font, grey);
        // find counts bytes, colour ranges count UTF-16 units. For size "M" the size starts at
        // byte 13 but at unit 5, so both start and length are converted.
        const std::size_t at = text.find(adjustSize);
        advice.setColor(sys::Color::rgb255(0, 174, 230),
                        {sys::TextRange::utf16Length(text.substr(0, at)),
                         sys::TextRange::utf16Length(adjustSize)});
        return advice;
    }
    if (!sizeMsg.empty()) return sys::AttributedString(sizeMsg, font, grey);
    return std::nullopt;
}

std::string price(const std::string& price) {
    return "￥" + GlobalConfig::convertToString(sys::Value(price));
}

}  // namespace GoodsDetailText
