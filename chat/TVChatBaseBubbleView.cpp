/*
 * Gives the chat bubbles their shared background picture and tap handling. afterInit installs
 * both, and a tap runs bubbleViewPressed, which sends the stored model up the responder chain. A
 * subclass that overrides afterInit must call this one, or it loses both.
 */
#include "chat/TVChatBaseBubbleView.h"

#include "chat/MessageModel.h"
#include "chat/UIResponder_Router.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/ProgressView.h"
#include "platform/uikit/TapGestureRecognizer.h"

// Static, so a subclass hides it instead of overriding it: the class named in the call decides
// which height is used.
double TVChatBaseBubbleView::heightForBubbleWithObject(const MessageModel& object) {
    (void)object;
    return kBubbleHeight;
}

void TVChatBaseBubbleView::afterInit() {
    sys::View::afterInit();
    setBackgroundColor(sys::Color::clear());
    backImageView_ = std::make_shared<sys::ImageView>(bounds());
    backImageView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                        sys::AutoresizingFlexibleHeight);
    addSubview(backImageView_);
    // The view owns the recognizer and the recognizer its handler, so a strong reference here
    // would keep the bubble alive for good.
    const std::weak_ptr<TVChatBaseBubbleView> weakSelf = sys::sharedFrom(this);
    addGestureRecognizer(
        std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer&) {
            if (auto self = weakSelf.lock()) self->bubbleViewPressed();
        }));
}

void TVChatBaseBubbleView::bubbleViewPressed() {
    // A bubble not given its message yet sends the event with nothing under "message".
    RouterUserInfo info;
    if (model_) info.emplace("message", model_);
    routerEventWithName(*this, kRouterEventChatCellBubbleTapEventName, info);
}

void TVChatBaseBubbleView::progress(double progress) {
    if (progressView_) progressView_->setProgress(progress, true);
}
