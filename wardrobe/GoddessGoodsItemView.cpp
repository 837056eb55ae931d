/*
 * Builds the views of one shop cell once and refills them for each item the grid hands over.
 * onReloadData chooses between the text and the voice button and keeps the clip's address. A tap
 * on the button downloads that clip and plays it, and the player's statuses come back to start and
 * stop the animation over the button. That way back runs through a ReplyScope, as the cell may be
 * gone by then.
 */
#include "wardrobe/GoddessGoodsItemView.h"

#include "account/ReplyScope.h"
#include "account/SessionSteps.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "summon/voice/QYDownloadRecord.h"
#include "summon/voice/QYRecordAudio.h"
#include "summon/voice/QYWhiteVoiceAnimationView.h"
#include "wardrobe/GoddessGoodsItem.h"

// GoddessGoodsVC gives the grid this class by name, so the name here and the one there must agree.
SYS_REGISTER_CLASS(GoddessGoodsItemView, TNCollectionViewCell);

namespace {

const sys::Color kSoldRed = sys::Color::rgb255(0xFB, 0x00, 0x4D);

}  // namespace

GoddessGoodsItemView::GoddessGoodsItemView(sys::Rect frame) : TNCollectionViewCell(frame) {}

// The views are made here and not in the constructor because weak_from_this() is still empty
// there, and the button's target needs it. From top to bottom the picture takes 0 to 220, the
// comment 225 to 265, the price 265 to 285, and the line the last 3 points, 292 to 295 in a cell
// 295 high.
void GoddessGoodsItemView::afterInit() {
    TNCollectionViewCell::afterInit();
    const double width = frame().width();
    const double height = frame().height();
    imageView_ = std::make_shared<sys::ImageView>(sys::Rect{0, 0, width, 220});
    imageView_->setContentMode(sys::ContentMode::ScaleAspectFill);
    // Aspect fill lets a picture of other proportions run past its frame; without clipping it
    // would cover the comment below.
    imageView_->setClipsToBounds(true);
    contentView()->addSubview(imageView_);
    // The frame stays empty here, since the badge's size depends on its text and is worked out in
    // onReloadData.
    soldLabel_ = std::make_shared<sys::Label>(sys::Rect{});
    soldLabel_->setBackgroundColor(kSoldRed);
    soldLabel_->setTextColor(sys::Color::whiteColor());
    soldLabel_->setFont(sys::Font::system(13));
    soldLabel_->setTextAlignment(sys::TextAlignment::Center);
    soldLabel_->setHidden(true);
    imageView_->addSubview(soldLabel_);
    commentLabel_ = std::make_shared<sys::Label>(sys::Rect{0, 225, width, 40});
    commentLabel_->setBackgroundColor(sys::Color::clear());
    commentLabel_->setFont(sys::Font::system(13));
    // Zero lifts the line limit, so a long comment wraps within its 40 points.
    commentLabel_->setNumberOfLines(0);
    contentView()->addSubview(commentLabel_);
    // The button takes the very place of the comment, which works because onReloadData never shows
    // both.
    voiceButton_ = std::make_shared<sys::Button>(commentLabel_->frame());
    voiceButton_->setImage(sys::Image::named(kVoiceImage), sys::ControlState::Normal);
    // The cell owns the button, so a strong pointer in this handler would make a cycle and the
    // cell would never be freed.
    voiceButton_->addTarget(
        weak_from_this(), sys::ControlEvent::TouchUpInside,
        [weakSelf = weak_from_this()](sys::Control&) {
            if (const auto self = std::static_pointer_cast<GoddessGoodsItemView>(weakSelf.lock()))
                self->onVoiceButtonClicked();
        });
    contentView()->addSubview(voiceButton_);
    voiceAnimationView_ = sys::View::make<QYWhiteVoiceAnimationView>(sys::Rect{0, 0, 20, 19});
    voiceAnimationView_->setCenter(voiceButton_->center());
    // The animation lies on top of the button and would otherwise take the taps meant for it.
    voiceAnimationView_->setUserInteractionEnabled(false);
    contentView()->addSubview(voiceAnimationView_);
    priceLabel_ = std::make_shared<sys::Label>(sys::Rect{0, 265, width, 20});
    priceLabel_->setBackgroundColor(sys::Color::clear());
    priceLabel_->setTextColor(kSoldRed);
    priceLabel_->setFont(sys::Font::system(12));
    contentView()->addSubview(priceLabel_);
    bottomLine_ = std::make_shared<sys::View>(sys::Rect{0, height - 3, width, 3});
    bottomLine_->setBackgroundColor(sys::Color::black());
    contentView()->addSubview(bottomLine_);
}

// A cell is reused for other items, so each view is set again whichever way the choices below go,
// or it would keep the state of the item before. An item of another class leaves the cell as it
// was.
void GoddessGoodsItemView::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto goods = std::dynamic_pointer_cast<GoddessGoodsItem>(item);
    if (!goods) return;
    sys::setImageWithURL(imageView_, goods->img(), nullptr);
    voiceUrl_ = goods->voiceUrl();
    // A text comment wins over a voice comment.
    const bool hasText = !goods->comment().empty();
    commentLabel_->setHidden(!hasText);
    commentLabel_->setText(goods->comment());
    // With the text "好看" and a clip only the text shows; with a clip alone the button and its
    // animation show; with neither, all three are hidden.
    const bool hasVoice = !hasText && !voiceUrl_.empty();
    voiceButton_->setHidden(!hasVoice);
    voiceAnimationView_->setHidden(!hasVoice);
    priceLabel_->setText("￥" + goods->price());
    // Zero and negative counts both end here without a badge.
    if (goods->soldNum() < 1) {
        soldLabel_->setHidden(true);
        return;
    }
    soldLabel_->setHidden(false);
    soldLabel_->setText("已售出" + std::to_string(goods->soldNum()));
    // The label must be fitted to the new text before its frame is read. The badge then gets 10
    // more in width and 5 in height and sits in the picture's bottom right corner: a fitted 50 by
    // 16 becomes 60 by 21, placed at 85, 199 in a picture of 145 by 220.
    soldLabel_->sizeToFit();
    const sys::Rect fitted = soldLabel_->frame();
    const sys::Rect picture = imageView_->bounds();
    const double width = fitted.width() + 10;
    const double height = fitted.height() + 5;
    soldLabel_->setFrame({picture.width() - width, picture.height() - height, width, height});
}

void GoddessGoodsItemView::onVoiceButtonClicked() {
    const std::string url = voiceUrl_;
    // A clip that arrives after the session that asked for it ended plays nothing.
    const ReplyScope scope(std::static_pointer_cast<GoddessGoodsItemView>(shared_from_this()));
    QYDownloadRecord::downloadRecord(
        url, QYRecordAudio::cacheAudioPath(url),
        [scope](bool, const std::optional<sys::Data>& data) {
            // Only the data decides whether there is something to play; the flag passed beside it
            // is not looked at.
            if (!data || data->empty()) return;
            // Statuses may come from the player's thread: the views change on the main one.
            QYRecordAudio::sharedInstance().play(data, [scope](RecordAudioStatus status) {
                postInSession([scope, status] {
                    // The owner is looked up only now, on arrival, because the cell may have gone
                    // since the tap.
                    const auto self = scope.owner();
                    if (!self) return;
                    // Statuses other than these two leave the animation alone.
                    if (status == RecordAudioStatus::PlayPreparing)
                        self->voiceAnimationView_->startVoiceAnimating();
                    if (status == RecordAudioStatus::PlayStopped)
                        self->voiceAnimationView_->stopVoiceAnimating();
                });
            });
        });
}
