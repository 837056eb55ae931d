#pragma once

#include <memory>
#include <optional>

#include "chat/MessageModel.h"
#include "chat/SmsAudioPlayback.h"
#include "chat/SmsListCell.h"
#include "chat/SmsPayloadRow.h"
#include "chat/TVChatAudioBubbleView.h"

// A voice message row on either side: the clip's bubble under the time label (at the left edge
// of the time on the left, ending at its right edge on the right); a tap on it goes to the
// screen the row sits in. Every voice row is 67 points high.
template <class Side, bool kRight>
class SmsAudioCell : public Side {
public:
    static constexpr double kHeight = 67;

    using Side::Side;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override {
        Side::onReloadData(item);
        sys::Rect rect = audioBubbleView_->frame();
        rect.origin.y = this->contentTop();
        audioBubbleView_->setFrame(rect);
        audioBubbleView_->setModel(std::dynamic_pointer_cast<MessageModel>(item));
    }
    void onClickAudioBubble() {
        const auto delegate = std::dynamic_pointer_cast<SmsAudioPlayback>(this->delegate());
        if (delegate) delegate->onClickSmsAudio(this->message());
    }
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
        return kHeight;
    }

    const std::shared_ptr<TVChatAudioBubbleView>& audioBubbleView() const {
        return audioBubbleView_;
    }

protected:
    void afterInit() override {
        Side::afterInit();
        const sys::Rect time = this->timeLabel_->frame();
        const double x = kRight ? time.maxX() - TVChatAudioBubbleView::kWidth : time.minX();
        audioBubbleView_ = sys::View::make<TVChatAudioBubbleView>(sys::Rect{
            x, this->contentTop(), TVChatAudioBubbleView::kWidth, TVChatAudioBubbleView::kHeight});
        this->contentView()->addSubview(audioBubbleView_);
        addRowButton(*this, *audioBubbleView_, audioBubbleView_->bounds(),
                     &SmsAudioCell::onClickAudioBubble, "audioBubbleButton");
    }

private:
    std::shared_ptr<TVChatAudioBubbleView> audioBubbleView_;
};
