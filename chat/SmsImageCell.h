/*
 * Shows a picture message in a row whose height follows the picture. The image view is created
 * empty and once; each load passes it to the base class's layoutPicture, which sets the picture,
 * its frame and the cell's height. A tap goes through onClickImage to openPicture.
 */
#pragma once

#include <memory>
#include <optional>

#include "chat/MessageModel.h"
#include "chat/SmsListCell.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TapGestureRecognizer.h"

// A picture message row on either side: the bare picture under the time label; a tap opens it
// full screen. `Cell` is the row class itself, whose prototype measures the heights.
template <class Cell, class Side, bool kRight>
class SmsImageCell : public Side {
public:
    using Side::Side;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override {
        Side::onReloadData(item);
        if (const auto model = std::dynamic_pointer_cast<MessageModel>(item)) {
            this->layoutPicture(*imageView_, *model, kRight);
        }
    }
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>& item,
                                            std::int64_t /*cellWidth*/) {
        // Passing Cell gives each concrete row class its own prototype, laid out by its own side's
        // code.
        return Side::template prototypeHeight<Cell>(item);
    }
    void onClickImage() { this->openPicture(*imageView_); }

    const std::shared_ptr<sys::ImageView>& pictureView() const { return imageView_; }

protected:
    void afterInit() override {
        Side::afterInit();
        // The 0 on the right is provisional: the final x depends on the picture's width, known
        // only at load.
        const double x = kRight ? 0 : this->timeLabel_->frame().minX();
        imageView_ = sys::View::make<sys::ImageView>(sys::Rect{x, this->contentTop(), 0, 0});
        imageView_->setContentMode(sys::ContentMode::ScaleAspectFit);
        imageView_->setUserInteractionEnabled(true);
        // The cell owns the image view that holds this recognizer, so a strong capture would keep
        // the cell alive in a cycle. shared_from_this also needs an existing owner, which rules
        // out doing this in the constructor.
        const std::weak_ptr<SmsImageCell> weakSelf =
            std::static_pointer_cast<SmsImageCell>(this->shared_from_this());
        imageView_->addGestureRecognizer(
            std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer&) {
                if (auto self = weakSelf.lock()) self->onClickImage();
            }));
        this->contentView()->addSubview(imageView_);
    }

private:
    std::shared_ptr<sys::ImageView> imageView_;
};
