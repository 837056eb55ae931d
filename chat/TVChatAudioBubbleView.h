#pragma once

#include <memory>
#include <vector>

#include "chat/TVChatBaseBubbleView.h"
#include "platform/uikit/Image.h"

namespace sys {
class Label;
}

// The voice clip's bubble: the clip's length, a speaker that animates while the clip plays
// and, on a received clip never played, a red dot outside its top right corner.
class TVChatAudioBubbleView : public TVChatBaseBubbleView {
public:
    static constexpr double kWidth = 66;
    static constexpr double kHeight = 31;

    using TVChatBaseBubbleView::TVChatBaseBubbleView;

    void setModel(std::shared_ptr<MessageModel> model) override;
    void layoutSubviews() override;
    void startAudioAnimation();
    void stopAudioAnimation();

    const std::shared_ptr<sys::ImageView>& animationImageView() const {
        return animationImageView_;
    }
    const std::shared_ptr<sys::Label>& lengthLabel() const { return timeLabel_; }
    const std::shared_ptr<sys::View>& isReadView() const { return isReadView_; }

protected:
    void afterInit() override;

private:
    std::shared_ptr<sys::ImageView> bgImageView_;
    std::shared_ptr<sys::ImageView> animationImageView_;
    std::shared_ptr<sys::Label> timeLabel_;
    std::shared_ptr<sys::View> isReadView_;
    std::vector<sys::ImagePtr> senderAnimationImages_;
    std::vector<sys::ImagePtr> recevierAnimationImages_;
};
