#pragma once

#include <algorithm>
#include <memory>
#include <optional>

#include "chat/MessageModel.h"
#include "chat/SmsListCell.h"
#include "platform/uikit/CopyableLabel.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

// A text message row on either side (`Side`, kRight for the right one): the text in a bubble
// beside the avatar, copyable by a long press. `Cell` is the row class itself, whose prototype
// measures the heights.
template <class Cell, class Side, bool kRight>
class SmsTextCell : public Side {
public:
    using Side::Side;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override {
        Side::onReloadData(item);
        if (const auto model = std::dynamic_pointer_cast<MessageModel>(item)) {
            this->layoutText(*contentLabel_, *model, kRight);
            placeBubble();
        }
    }
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t /*cellWidth*/) {
        return Side::template prototypeHeight<Cell>(item);
    }

    const std::shared_ptr<sys::CopyableLabel>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<sys::ImageView>& bubble() const { return bubble_; }

    // Around the text: its tail on the avatar's side, the padding on either side of the text.
    static constexpr double kTailSide = 10;
    static constexpr double kOpenSide = 8;
    static constexpr double kAbove = 4;
    static constexpr double kBelow = 5;
    static constexpr double kMinimumHeight = 30;

protected:
    void afterInit() override {
        Side::afterInit();
        // The bubble's corners and tail keep their size, its middle stretches with the text.
        bubble_ = sys::View::make<sys::ImageView>(sys::Rect{});
        if (const auto picture = sys::Image::named(kRight ? "msg_textbox2" : "msg_textbox1")) {
            bubble_->setImage(picture->resizable(kRight ? sys::EdgeInsets{18, 9, 10, 12}
                                                        : sys::EdgeInsets{18, 12, 10, 9}));
        }
        this->contentView()->addSubview(bubble_);

        const double x = kRight ? 20 : this->timeLabel_->frame().minX();
        contentLabel_ = sys::View::make<sys::CopyableLabel>(
            sys::Rect{x, this->contentTop(), this->contentWidthLimit(kRight), 0});
        contentLabel_->setFont(sys::Font::system(14));
        contentLabel_->setTextColor(sys::Color::black());
        contentLabel_->setNumberOfLines(0);
        contentLabel_->setLineBreakMode(sys::LineBreakMode::WordWrap);
        this->contentView()->addSubview(contentLabel_);
    }

private:
    void placeBubble() {
        const sys::Rect text = contentLabel_->frame();
        const double left = kRight ? kOpenSide : kTailSide;
        const double right = kRight ? kTailSide : kOpenSide;
        bubble_->setFrame({text.minX() - left, text.minY() - kAbove, text.width() + left + right,
                           std::max(text.height() + kAbove + kBelow, kMinimumHeight)});
        bubble_->setHidden(text.width() <= 0);
    }

    std::shared_ptr<sys::ImageView> bubble_;
    std::shared_ptr<sys::CopyableLabel> contentLabel_;
};
