#pragma once

#include "chat/SmsListRightCell.h"

class TVChatAudioBubbleView;

// A voice message row: the clip's bubble under the time label; a tap on it goes to the chat.
class SmsAudioRightCell : public SmsListRightCell {
public:
    static constexpr double kHeight = 67;

    using SmsListRightCell::SmsListRightCell;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    void onClickAudioBubble();
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
        return kHeight;
    }

    const std::shared_ptr<TVChatAudioBubbleView>& audioBubbleView() const {
        return audioBubbleView_;
    }

protected:
    void afterInit() override;

private:
    std::shared_ptr<TVChatAudioBubbleView> audioBubbleView_;
};
