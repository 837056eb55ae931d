#pragma once

#include <memory>

#include "platform/uikit/View.h"

namespace sys {
class ImageView;
}
class MessageModel;

// Base of the bubbles inside the chat's rows: keeps the row's message and hands a tap on the
// bubble up the responder chain as "kRouterEventChatCellBubbleTapEventName".
class TVChatBaseBubbleView : public sys::View {
public:
    static constexpr const char* kRouterEventChatCellBubbleTapEventName =
        "kRouterEventChatCellBubbleTapEventName";

    using sys::View::View;

    const std::shared_ptr<MessageModel>& model() const { return model_; }
    virtual void setModel(std::shared_ptr<MessageModel> model) { model_ = std::move(model); }
    void bubbleViewPressed();

protected:
    void afterInit() override;

private:
    std::shared_ptr<MessageModel> model_;
};
