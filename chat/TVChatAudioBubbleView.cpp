/*
 * Draws a voice clip's bubble, mirrored for sent and received clips. afterInit builds the
 * background, speaker, length label and unread dot once; setModel then fills them from the message
 * and requests a layout, because layoutSubviews chooses the side, pictures and colours from the
 * stored model. The same view can therefore be given one message after another, and each setModel
 * resets what the former one left.
 */
#include "chat/TVChatAudioBubbleView.h"

#include <string>

#include "chat/MessageModel.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace {

// Also the height of the length label, which keeps the label level with the speaker.
constexpr double kSpeakerSize = 15;
constexpr double kLengthWidth = 30;

// The prefixes passed in end in "_00", so the digit completes a three-digit frame number: 000 to
// 003.
std::vector<sys::ImagePtr> frames(const std::string& prefix) {
    std::vector<sys::ImagePtr> images;
    for (int i = 0; i < 4; ++i) images.push_back(sys::Image::named(prefix + std::to_string(i)));
    return images;
}

}  // namespace

void TVChatAudioBubbleView::afterInit() {
    TVChatBaseBubbleView::afterInit();
    bgImageView_ = sys::View::make<sys::ImageView>(bounds());
    bgImageView_->setImage(sys::Image::named("msg_audiobox1.png"));
    addSubview(bgImageView_);

    animationImageView_ =
        sys::View::make<sys::ImageView>(sys::Rect{0, 0, kSpeakerSize, kSpeakerSize});
    animationImageView_->setAnimationDuration(1.0);
    addSubview(animationImageView_);

    timeLabel_ = sys::View::make<sys::Label>(sys::Rect{0, 0, kLengthWidth, kSpeakerSize});
    timeLabel_->setFont(sys::Font::system(12));
    timeLabel_->setTextAlignment(sys::TextAlignment::Center);
    timeLabel_->setTextColor(sys::Color::black());
    timeLabel_->setBackgroundColor(sys::Color::clear());
    addSubview(timeLabel_);

    isReadView_ = sys::View::make<sys::View>(sys::Rect{0, 0, 10, 10});
    // Half the side of the 10-point square, which makes it a circle.
    isReadView_->layer().cornerRadius = 5;
    isReadView_->setClipsToBounds(true);
    isReadView_->setBackgroundColor(sys::Color::rgb255(255, 0, 0));
    addSubview(isReadView_);

    senderAnimationImages_ = frames("chat_sender_audio_playing_00");
    recevierAnimationImages_ = frames("chat_receiver_audio_playing_00");
}

void TVChatAudioBubbleView::setModel(std::shared_ptr<MessageModel> model) {
    // The base stores the model first, since layoutSubviews reads it back through model(). A null
    // model is stored too, but the subviews then keep their contents.
    TVChatBaseBubbleView::setModel(model);
    if (!model) return;
    // A length of 7 reads as 7'.
    timeLabel_->setText(std::to_string(model->time) + "'");
    if (model->isSender) {
        isReadView_->setHidden(true);
        animationImageView_->setImage(sys::Image::named("chat_sender_audio_playing_full"));
        animationImageView_->setAnimationImages(senderAnimationImages_);
    } else {
        isReadView_->setHidden(model->isPlayed);
        animationImageView_->setImage(sys::Image::named("chat_receiver_audio_playing_full"));
        animationImageView_->setAnimationImages(recevierAnimationImages_);
    }
    // Runs on every call, so that a view passed from a playing clip to a silent one stops. The
    // frames are already set by then, as the animation needs them.
    if (model->isPlaying) {
        startAudioAnimation();
    } else {
        stopAudioAnimation();
    }
    setNeedsLayout();
}

void TVChatAudioBubbleView::layoutSubviews() {
    TVChatBaseBubbleView::layoutSubviews();
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    bgImageView_->setFrame(bounds());
    // Without a model the bubble is laid out as a received one.
    const bool own = model() && model()->isSender;
    if (own) {
        bgImageView_->setImage(sys::Image::named("msg_audiobox2.png"));
        // At 66 by 31 the speaker's left edge is 66 - 15 - 6 = 45 and its top 15.5 - 7.5 = 8. The
        // label takes the 30 points before it, from 15 to 45, and its right-aligned text ends at
        // the speaker.
        animationImageView_->setFrame(
            {w - kSpeakerSize - 6, h / 2 - kSpeakerSize / 2, kSpeakerSize, kSpeakerSize});
        timeLabel_->setFrame({animationImageView_->frame().minX() - kLengthWidth,
                              animationImageView_->frame().minY(), kLengthWidth, kSpeakerSize});
        timeLabel_->setTextAlignment(sys::TextAlignment::Right);
        timeLabel_->setTextColor(sys::Color::whiteColor());
    } else {
        bgImageView_->setImage(sys::Image::named("msg_audiobox1.png"));
        animationImageView_->setImage(sys::Image::named("chat_receiver_audio_playing_full"));
        // The mirror image: the speaker spans 6 to 21 and the label follows from 21, its text
        // starting at the speaker.
        animationImageView_->setFrame({6, h / 2 - kSpeakerSize / 2, kSpeakerSize, kSpeakerSize});
        timeLabel_->setFrame({animationImageView_->frame().maxX(),
                              animationImageView_->frame().minY(), kLengthWidth, kSpeakerSize});
        timeLabel_->setTextAlignment(sys::TextAlignment::Left);
        timeLabel_->setTextColor(sys::Color::black());
        // The dot lies outside the bounds, 5 points past the right edge and from -5 to 5
        // vertically, so it would disappear if this view clipped its subviews. An own clip needs
        // no place for it, as setModel hides it there.
        isReadView_->setFrame({w + 5, -5, 10, 10});
    }
}

// Plays the frames that setModel chose, so a model has to be set first.
void TVChatAudioBubbleView::startAudioAnimation() {
    animationImageView_->startAnimating();
}

void TVChatAudioBubbleView::stopAudioAnimation() {
    animationImageView_->stopAnimating();
}
