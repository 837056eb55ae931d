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
// The right side of the navigation bar, for the bar button helpers.
inline constexpr std::int64_t kRightBarSide = 2;

}  // namespace goods_palette
