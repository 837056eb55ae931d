#pragma once

#include <memory>

#include "platform/uikit/TableViewCell.h"

// The look of the newest feed's rows: the row at the default width and `height`, not turning
// grey when tapped, its ground light grey, and a white card inset by 10 points at the sides and
// the top and 5 at the bottom. Answers the card, where the row's views go.
inline std::shared_ptr<sys::View> addFeedRowCard(sys::TableViewCell& cell, double height) {
    const double width = sys::TableViewCell::kDefaultWidth;
    cell.setFrame({0, 0, width, height});
    cell.setSelectionStyle(sys::TableViewCellSelectionStyle::None);
    const auto& content = cell.contentView();
    content->setBackgroundColor(sys::Color::white(0.95));
    auto card = std::make_shared<sys::View>(sys::Rect{10, 10, width - 20, height - 15});
    card->setBackgroundColor(sys::Color::whiteColor());
    card->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    content->addSubview(card);
    return card;
}
