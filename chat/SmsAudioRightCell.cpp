#include "chat/SmsAudioRightCell.h"

#include "chat/MessageModel.h"
#include "chat/SmsAudioPlayback.h"
#include "chat/TVChatAudioBubbleView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"

TN_REGISTER_TABLE_CELL(SmsAudioRightCell, SmsListRightCell);

void SmsAudioRightCell::afterInit() {
    SmsListRightCell::afterInit();
    audioBubbleView_ = sys::View::make<TVChatAudioBubbleView>(sys::Rect{
        timeLabel_->frame().maxX() - TVChatAudioBubbleView::kWidth, contentTop(), TVChatAudioBubbleView::kWidth, TVChatAudioBubbleView::kHeight});
    contentView()->addSubview(audioBubbleView_);
    auto button = sys::View::make<sys::Button>(audioBubbleView_->bounds());
    button->setAccessibilityIdentifier("audioBubbleButton");
    const std::weak_ptr<SmsAudioRightCell> weakSelf = sys::sharedFrom(this);
    button->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (auto self = weakSelf.lock()) self->onClickAudioBubble();
    });
    audioBubbleView_->addSubview(button);
}

void SmsAudioRightCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    SmsListRightCell::onReloadData(item);
    sys::Rect rect = audioBubbleView_->frame();
    rect.origin.y = contentTop();
    audioBubbleView_->setFrame(rect);
    audioBubbleView_->setModel(std::dynamic_pointer_cast<MessageModel>(item));
}

void SmsAudioRightCell::onClickAudioBubble() {
    const auto delegate = std::dynamic_pointer_cast<SmsAudioPlayback>(this->delegate());
    if (delegate) delegate->onClickSmsAudio(message());
}
