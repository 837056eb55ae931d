#pragma once

#include <memory>
#include <string>

#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "platform/uikit/Button.h"
#include "ui/TNModelItem.h"

// What the payload rows (goods, omnibus, tool requests, red packets) and the voice rows share.

// The trusted extension of a chat row's message; none for any other item.
inline sys::Value payloadExt(const std::shared_ptr<TNModelItem>& item) {
    const auto model = std::dynamic_pointer_cast<MessageModel>(item);
    return model && model->message ? MessageExt::trustedExt(*model->message) : sys::Value();
}

// A button added to `parent` whose touch-up-inside calls `action` on the row while the row
// lives; known to tests by `identifier`.
template <class Row>
std::shared_ptr<sys::Button> addRowButton(Row& row, sys::View& parent, sys::Rect frame,
                                          void (Row::*action)(), const char* identifier) {
    auto button = sys::View::make<sys::Button>(frame);
    const std::weak_ptr<Row> weakRow = std::static_pointer_cast<Row>(row.shared_from_this());
    button->addTarget(weakRow, sys::ControlEvent::TouchUpInside, [weakRow, action](sys::Control&) {
        if (const auto self = weakRow.lock()) ((*self).*action)();
    });
    button->setAccessibilityIdentifier(identifier);
    parent.addSubview(button);
    return button;
}

// The row's frame at a fixed height.
inline void setRowHeight(sys::View& row, double height) {
    sys::Rect rect = row.frame();
    rect.size.height = height;
    row.setFrame(rect);
}
