#include "chat/TVChatBaseBubbleView.h"

#include "chat/MessageModel.h"
#include "chat/UIResponder_Router.h"
#include "platform/uikit/TapGestureRecognizer.h"

void TVChatBaseBubbleView::afterInit() {
    sys::View::afterInit();
    setBackgroundColor(sys::Color::clear());
    const std::weak_ptr<TVChatBaseBubbleView> weakSelf = sys::sharedFrom(this);
    addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer&) {
            if (auto self = weakSelf.lock()) self->bubbleViewPressed();
        }));
}

void TVChatBaseBubbleView::bubbleViewPressed() {
    sys::Dictionary info;
    if (model_) info.set("message", sys::Value(std::string(model_->messageId())));
    routerEventWithName(*this, kRouterEventChatCellBubbleTapEventName, sys::Value(std::move(info)));
}
