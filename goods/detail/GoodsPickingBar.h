#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/uikit/Control.h"
#include "platform/uikit/View.h"

namespace sys {
class Button;
class CollectionView;
class Label;
}  // namespace sys

// The bottom bar of the screens that pick several goods into a cart: the look button ("查看"
// over the bag) that reviews the cart, the count of picks, and the confirm button.
struct GoodsPickingBar {
    static constexpr double kHeight = 60;

    std::shared_ptr<sys::Button> lookButton;
    std::shared_ptr<sys::Label> numLabel;
    std::shared_ptr<sys::Button> confirmButton;

    // A white bar across the bottom of `root` (kept there on resize); `grid` is made shorter
    // by the bar's height.
    static GoodsPickingBar install(const sys::ViewPtr& root, sys::CollectionView& grid,
                                   const std::string& confirmTitle, sys::Control::Action look,
                                   sys::Control::Action confirm);
    // With picks both buttons are coloured and enabled and the count shows; without, both are
    // grey and disabled and the count is empty.
    void refresh(std::size_t picks) const;
};
