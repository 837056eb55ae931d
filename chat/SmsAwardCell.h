/*
 * Builds the red-packet card once, when the row is created, and afterwards changes only its title
 * as items are loaded. The side class supplies the avatar, the time label and the content view, so
 * its afterInit has to run before setupView reads the avatar's frame. A tap travels from the card
 * button to onButtonClicked and on to the table's delegate.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "chat/ChatActionCode.h"
#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "chat/SmsAwardCellDelegate.h"
#include "chat/SmsListCell.h"
#include "chat/SmsPayloadRow.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Label.h"
#include "ui/QYCircleImageView.h"

// A red-packet row on either side: the card picture beside the avatar with the red packet's
// message, "点击领取" (received) or "查看红包" (sent) and the brand line; a tap on the card
// hands the row's item to the delegate. The card's size is its picture's; the row is 110 high.
template <class Side, bool kRight>
class SmsAwardCell : public Side {
public:
    static constexpr double kHeight = 110;
    static constexpr const char* kBrand = "drapolix红包";

    using Side::Side;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override {
        Side::onReloadData(item);
        const sys::Value ext = payloadExt(item);
        // The title comes only from a payload with the red-packet action; for another action the
        // label is left untouched.
        if (MessageExt::stringForKey(ext, MessageExt::kAction) ==
            toString(ChatActionCode::RedPacket)) {
            titleLabel_->setText(MessageExt::stringForKey(ext, MessageExt::kMsg));
        }
    }
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
        return kHeight;
    }
    void onButtonClicked() {
        // The cast gives null when there is no delegate or it does not implement this interface,
        // and the tap is then dropped. message() is null for an item that is not a MessageModel,
        // so a delegate has to cope with null.
        const auto delegate = std::dynamic_pointer_cast<SmsAwardCellDelegate>(this->delegate());
        if (delegate) delegate->onClickAwardCell(this->message());
    }

    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Label>& actionLabel() const { return actionLabel_; }
    const std::shared_ptr<sys::Button>& cardButton() const { return cardButton_; }

protected:
    void afterInit() override {
        Side::afterInit();
        setupView();
    }

private:
    void setupView() {
        // Hidden rather than removed, because the base class still reads and writes this label.
        this->timeLabel_->setHidden(true);
        const auto picture = sys::Image::named(kRight ? "bg_award_right" : "bg_award_left");
        // The fallback size keeps the labels below laid out when the picture cannot be loaded.
        const sys::Size size = picture ? picture->size() : sys::Size{200, 90};
        const sys::Rect avatar = this->avatar_->frame();
        // Leaves 5 points between card and avatar. With an avatar from x 10 to 60, a left card
        // starts at 65; a right card is placed back from the avatar's left edge by its own width.
        const double x = kRight ? avatar.minX() - 5 - size.width : avatar.maxX() + 5;
        auto card =
            sys::View::make<sys::View>(sys::Rect{x, avatar.minY(), size.width, size.height});
        card->setBackgroundColor(sys::Color::clear());
        this->contentView()->addSubview(card);

        cardButton_ =
            addRowButton(*this, *card, card->bounds(), &SmsAwardCell::onButtonClicked, "awardCard");
        cardButton_->setImage(picture, sys::ControlState::Normal);
        cardButton_->setImage(picture, sys::ControlState::Highlighted);

        // A 200-point card leaves 115 points for the title.
        titleLabel_ =
            sys::View::make<sys::Label>(sys::Rect{kRight ? 65.0 : 75.0, 22, size.width - 85, 12});
        titleLabel_->setFont(sys::Font::system(10));
        titleLabel_->setTextColor(sys::Color::whiteColor());
        card->addSubview(titleLabel_);

        // Starts 5 points under the title, at 22 + 12 + 5 = 39; sizeToFit gives it its size once
        // the text is set.
        actionLabel_ = sys::View::make<sys::Label>(
            sys::Rect{titleLabel_->frame().minX(), titleLabel_->frame().maxY() + 5, 0, 0});
        actionLabel_->setFont(sys::Font::system(10));
        actionLabel_->setTextColor(sys::Color::whiteColor());
        actionLabel_->setText(kRight ? "查看红包" : "点击领取");
        actionLabel_->sizeToFit();
        card->addSubview(actionLabel_);

        auto brand = sys::View::make<sys::Label>(sys::Rect{kRight ? 16.0 : 27.0, 0, 0, 0});
        brand->setFont(sys::Font::system(10));
        brand->setTextColor(sys::Color::rgb255(197, 197, 197));
        brand->setText(kBrand);
        brand->sizeToFit();
        sys::Rect rect = brand->frame();
        // Centres the brand line in the card's bottom 20 points, which needs the height sizeToFit
        // has just set. For a 90-point card and a 12-point label, y is 90 - 12 - 4 = 74, with 4
        // points free above and below.
        rect.origin.y = size.height - rect.size.height - (20 - rect.size.height) / 2;
        brand->setFrame(rect);
        card->addSubview(brand);
    }

    std::shared_ptr<sys::Button> cardButton_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Label> actionLabel_;
};
