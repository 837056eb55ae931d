#pragma once

#include <optional>
#include <string>

#include "platform/uikit/AttributedString.h"

// The red-packet screens' figure lines: the whole text in one font, the first occurrence of the
// figure inside it set apart by its own font or colour.
sys::AttributedString textWithFigure(const std::string& text, const std::string& figure,
                                     const sys::Font& font, std::optional<sys::Font> figureFont,
                                     std::optional<sys::Color> figureColor = std::nullopt);
