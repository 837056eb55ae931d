/*
 * Finds the figure by its bytes and restyles it by its UTF-16 position; an empty or absent figure
 * leaves the plain one-font text.
 */
#include "rewards/RewardTexts.h"

sys::AttributedString textWithFigure(const std::string& text, const std::string& figure,
                                     const sys::Font& font, std::optional<sys::Font> figureFont,
                                     std::optional<sys::Color> figureColor) {
    sys::AttributedString attributed(text, font);
    const std::size_t at = figure.empty() ? std::string::npos : text.find(figure);
    if (at == std::string::npos) return attributed;
    // In "共5元" the figure "5" is found at byte 3, but its range starts at 1, since the character
    // before it is one UTF-16 unit.
    const sys::TextRange range{sys::TextRange::utf16Length(std::string_view(text).substr(0, at)),
                               sys::TextRange::utf16Length(figure)};
    if (figureFont) attributed.setFont(*figureFont, range);
    if (figureColor) attributed.setColor(*figureColor, range);
    return attributed;
}
