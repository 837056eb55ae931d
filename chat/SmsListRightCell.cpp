/*
 * Lays out a sent message's row with the avatar on the right, and shows whether the message is on
 * its way or has failed. afterInit creates the two marks hidden, onReloadData picks one from the
 * model's status, and layoutSubviews places both beside the content. The marks' sizes are fixed in
 * afterInit and only their positions change later. A tap on the resend mark goes to the cell's
 * delegate.
 */
#include "chat/SmsListRightCell.h"

#include <algorithm>
#include <optional>

#include "chat/MessageModel.h"
#include "chat/SmsResendDelegate.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "ui/QYCircleImageView.h"

namespace {

constexpr double kMarkGap = 6;
// Caps the height that the marks are centred on, so beside a tall picture or a long text they stay
// at the top.
constexpr double kFirstLineHeight = 20;

}  // namespace

void SmsListRightCell::afterInit() {
    SmsListCell::afterInit();
    // In a 320 point row this gives x = 260, which leaves 10 points to the right of the 50 point
    // avatar.
    avatar_->setFrame({frame().size.width - 60, 10, kAvatarSize, kAvatarSize});
    avatar_->addGestureRecognizer(std::make_shared<sys::TapGestureRecognizer>(
        [](sys::GestureRecognizer&) { showCurProfileVC(); }));
    timeLabel_->setFrame({avatar_->frame().minX() - 10, 10, 0, kTimeLabelHeight});

    deliveringLabel_ = sys::View::make<sys::Label>(sys::Rect{0, 0, 0, kTimeLabelHeight});
    deliveringLabel_->setFont(sys::Font::system(10));
    deliveringLabel_->setTextColor(*sys::Color::fromHex("AAAAAA"));
    deliveringLabel_->setText(kDeliveringText);
    // Needs the font and text set above. The width found here is the one layoutSubviews keeps
    // using.
    deliveringLabel_->sizeToFit();
    deliveringLabel_->setHidden(true);
    contentView()->addSubview(deliveringLabel_);

    resendButton_ = sys::View::make<sys::Button>(sys::Rect{0, 0, kResendSize, kResendSize});
    resendButton_->setBackgroundColor(sys::Color::rgb255(230, 60, 60));
    // Half the side length, 9 of 18, turns the square button into a circle.
    resendButton_->layer().cornerRadius = kResendSize / 2;
    resendButton_->setTitle(std::string(kResendTitle));
    resendButton_->setTitleColor(sys::Color::whiteColor());
    resendButton_->titleLabel()->setFont(sys::Font::boldSystem(12));
    resendButton_->setHidden(true);
    // The button keeps the closure and the cell keeps the button, so a strong pointer would stop
    // the cell from being freed.
    const std::weak_ptr<SmsListRightCell> weakSelf = sys::sharedFrom(this);
    resendButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickResend();
    });
    contentView()->addSubview(resendButton_);
}

void SmsListRightCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto model = std::dynamic_pointer_cast<MessageModel>(item);
    if (!model) return;
    showAvatarAndTime(*model);
    sys::Rect rect = timeLabel_->frame();
    // The label's width changes with its text, so its x is worked out again on each reload to hold
    // the right edge: a width of 40 gives 260 - 40 - 10 = 210, ending at 250.
    rect.origin.x = avatar_->frame().minX() - rect.size.width - 10;
    timeLabel_->setFrame(rect);

    const sys::IMMessageStatus status = model->status();
    // Both marks are set on every reload, so nothing remains from the item shown before. The
    // statuses exclude each other, so at most one mark is visible.
    deliveringLabel_->setHidden(status != sys::IMMessageStatus::Pending &&
                                status != sys::IMMessageStatus::Delivering);
    resendButton_->setHidden(status != sys::IMMessageStatus::Failed);
    setNeedsLayout();
}

// The marks sit left of whatever the row shows beside the avatar (text, picture, bubble, card),
// level with its first line; the derived rows lay that out after this side's onReloadData.
void SmsListRightCell::layoutSubviews() {
    SmsListCell::layoutSubviews();
    // Stays empty until a content view is found, so the union does not start from a rectangle at
    // zero and stretch to the row's corner.
    std::optional<sys::Rect> beside;
    for (const sys::ViewPtr& view : contentView()->subviews()) {
        const sys::Rect frame = view->frame();
        // The marks have to be left out: counted as content, they would push themselves further
        // left on every layout pass.
        if (view->isHidden() || frame.isEmpty() || view == avatar_ || view == timeLabel_ ||
            view == deliveringLabel_ || view == resendButton_) {
            continue;
        }
        if (!beside) {
            beside = frame;
            continue;
        }
        // Grows the rectangle to cover both views: {150, 24, 100, 20} and {130, 40, 120, 30}
        // become {130, 24, 120, 46}.
        const double left = std::min(beside->minX(), frame.minX());
        const double top = std::min(beside->minY(), frame.minY());
        beside = sys::Rect{left, top, beside->maxX() - left,
                           std::max(beside->maxY(), frame.maxY()) - top};
    }
    // A row with no visible content beside the avatar puts the marks next to the time instead.
    const sys::Rect content = beside.value_or(timeLabel_->frame());
    // For content at {210, 24} and 80 high, the line is 20, so the 18 point button lands at x =
    // 210 - 6 - 18 = 186 and y = 24 + 1 = 25. Content lower than 20 is centred on its own height.
    const double line = std::min(content.size.height, kFirstLineHeight);
    // Both marks take the same place, hidden or not, since they are not shown together.
    for (const sys::ViewPtr& mark : {sys::ViewPtr(deliveringLabel_), sys::ViewPtr(resendButton_)}) {
        const sys::Size size = mark->frame().size;
        mark->setFrame({content.minX() - kMarkGap - size.width,
                        content.minY() + (line - size.height) / 2, size.width, size.height});
    }
}

void SmsListRightCell::onClickResend() {
    // The this-> is needed because the new local of the same name already hides the method here.
    // With no delegate, or one that is not a SmsResendDelegate, the tap does nothing.
    const auto delegate = std::dynamic_pointer_cast<SmsResendDelegate>(this->delegate());
    if (delegate) delegate->onClickResend(message());
}
