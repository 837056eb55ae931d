#include "chat/SmsAudioLeftCell.h"

#include "chat/MessageModel.h"
#include "chat/SmsAudioPlayback.h"
#include "chat/TVChatAudioBubbleView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"

TN_REGISTER_TABLE_CELL(SmsAudioLeftCell, SmsListLeftCell);

void SmsAudioLeftCell::afterInit() {
    SmsListLeftCell::afterInit();
    audioBubbleView_ = sys::View::make<TVChatAudioBubbleView>(sys::Rect{
        timeLabel_->frame().minX(), contentTop(), TVChatAudioBubbleView::kWidth, TVChatAudioBubbleView::kHeight});
    contentView()->addSubview(audioBubbleView_);
    auto button = sys::View::make<sys::Button>(audioBubbleView_->bounds());
    button->setAccessibilityIdentifier("audioBubbleButton");
    const std::weak_ptr<SmsAudioLeftCell> weakSelf = sys::sharedFrom(this);
    button->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (auto self = weakSelf.lock()) self->onClickAudioBubble();
    });
    audioBubbleView_->addSubview(button);
}

void SmsAudioLeftCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    SmsListLeftCell::onReloadData(item);
    sys::Rect rect = audioBubbleView_->frame();
    rect.origin.y = contentTop();
    audioBubbleView_->setFrame(rect);
    audioBubbleView_->setModel(std::dynamic_pointer_cast<MessageModel>(item));
}

void SmsAudioLeftCell::onClickAudioBubble() {
    const auto delegate = std::dynamic_pointer_cast<SmsAudioPlayback>(this->delegate());
    if (delegate) delegate->onClickSmsAudio(message());
}
