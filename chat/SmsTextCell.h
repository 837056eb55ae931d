#pragma once

#include <memory>
#include <optional>

#include "chat/MessageModel.h"
#include "chat/SmsListCell.h"
#include "platform/uikit/CopyableLabel.h"
#include "platform/uikit/Label.h"

// A text message row on either side (`Side`, kRight for the right one): the bare text beside
// the avatar, copyable by a long press. `Cell` is the row class itself, whose prototype
// measures the heights.
template <class Cell, class Side, bool kRight>
class SmsTextCell : public Side {
public:
    using Side::Side;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override {
        Side::onReloadData(item);
        if (const auto model = std::dynamic_pointer_cast<MessageModel>(item)) {
            this->layoutText(*contentLabel_, *model, kRight);
        }
    }
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t /*cellWidth*/) {
        return Side::template prototypeHeight<Cell>(item);
    }

    const std::shared_ptr<sys::CopyableLabel>& contentLabel() const { return contentLabel_; }

protected:
    void afterInit() override {
        Side::afterInit();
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
    std::shared_ptr<sys::CopyableLabel> contentLabel_;
};
