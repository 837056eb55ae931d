#pragma once

#include <memory>

#include "platform/uikit/View.h"

namespace sys {
class ImageView;
class ProgressView;
}  // namespace sys
class MessageModel;

// Base of the bubbles inside the chat's rows: keeps the row's message and hands a tap on the
// bubble up the responder chain as "kRouterEventChatCellBubbleTapEventName", with its model
// under "message".
class TVChatBaseBubbleView : public sys::View {
public:
    static constexpr const char* kRouterEventChatCellBubbleTapEventName =
        "kRouterEventChatCellBubbleTapEventName";

    static constexpr double kBubbleHeight = 30;

    using sys::View::View;

    // The height a bubble of this kind takes for a message.
    static double heightForBubbleWithObject(const MessageModel& object);

    const std::shared_ptr<MessageModel>& model() const { return model_; }
    virtual void setModel(std::shared_ptr<MessageModel> model) { model_ = std::move(model); }
    void bubbleViewPressed();

    // A picture behind the whole bubble, following its size.
    const std::shared_ptr<sys::ImageView>& backImageView() const { return backImageView_; }
    // A slot for a progress bar (none until a bubble puts one there) and its progress.
    const std::shared_ptr<sys::ProgressView>& progressView() const { return progressView_; }
    void setProgressView(std::shared_ptr<sys::ProgressView> view) {
        progressView_ = std::move(view);
    }
    // Moves the bar, animated, when there is one.
    void progress(double progress);

protected:
    void afterInit() override;

private:
    std::shared_ptr<MessageModel> model_;
    std::shared_ptr<sys::ImageView> backImageView_;
    std::shared_ptr<sys::ProgressView> progressView_;
};
