#pragma once

#include <cstdint>

#include "platform/uikit/Color.h"

// The colours and codes the goods screens share.
namespace goods_palette {

// Enabled confirm buttons and counts.
inline const sys::Color kPink = sys::Color::rgb255(255, 100, 165);
// Disabled buttons and the prices of goods off the shelf.
inline const sys::Color kDisabledGrey = sys::Color::rgb255(197, 197, 197);
// The picking bars' look button and count.
inline const sys::Color kLookBlue = sys::Color::rgb255(0, 165, 226);
// The detail screens' buy button, the size value and the friends' advice button.
inline const sys::Color kDetailBlue = sys::Color::rgb255(0, 174, 230);
// A liked or picked goods' select button.
inline const sys::Color kSelectedGreen = sys::Color::rgb255(35, 177, 19);
// The price of a goods on sale in the goods cells.
inline const sys::Color kPriceRed = sys::Color::rgba(1, 0, 0);
// The right side of the navigation bar, for the bar button helpers.
inline constexpr std::int64_t kRightBarSide = 2;

}  // namespace goods_palette
