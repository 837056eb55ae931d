/*
 * Puts a square picture into a chat row, fills it from the message's extension and answers taps on
 * it. afterInit builds the picture view and its tap handler, onReloadData then changes only the
 * image, and a tap looks up the row's message when it happens. The navigation code needs no
 * template parameter, so it sits in a plain base class and is compiled once.
 */
#pragma once

#include <memory>
#include <optional>

#include "chat/MessageExt.h"
#include "chat/MessageModel.h"
#include "chat/SmsListCell.h"
#include "chat/SmsPayloadRow.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TapGestureRecognizer.h"

// An omnibus recommendation row ("action" "6"): the omnibus's picture in a square as wide as
// the content; a tap opens the omnibus for the other user of the message.
class SmsOmnibusCellBase {
public:
    static void openOmnibus(const MessageModel& item);
};

// `Cell` is the concrete row class, which cellHeight needs to build its prototype. `kRight` has to
// agree with `Side`, as it picks both the left edge and the width limit.
template <class Cell, class Side, bool kRight>
class SmsOmnibusCell : public Side, public SmsOmnibusCellBase {
public:
    using Side::Side;

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override {
        Side::onReloadData(item);
        sys::setShowActivityIndicatorView(photoView_, true);
        sys::setImageWithURL(photoView_,
                             MessageExt::stringForKey(payloadExt(item), MessageExt::kPhoto));
    }
    // The prototype's picture bottom + 10, whatever the width.
    static std::optional<double> cellHeight(const std::shared_ptr<TNModelItem>&, std::int64_t) {
        // The item plays no part because the picture's frame is set in afterInit, not from data. A
        // picture at y 30 with side 200 gives 30 + 200 + 10 = 240.
        static const auto prototype = sys::View::make<Cell>();
        return prototype->photoView()->frame().maxY() + 10;
    }
    void onClickImage() {
        if (const auto item = this->message()) openOmnibus(*item);
    }

    const std::shared_ptr<sys::ImageView>& photoView() const { return photoView_; }

protected:
    void afterInit() override {
        Side::afterInit();
        const double side = this->contentWidthLimit(kRight);
        const double x = kRight ? 20 : this->timeLabel_->frame().minX();
        photoView_ = sys::View::make<sys::ImageView>(sys::Rect{x, this->contentTop(), side, side});
        photoView_->setContentMode(sys::ContentMode::ScaleAspectFit);
        photoView_->setBackgroundColor(sys::Color::rgb255(197, 197, 197));
        photoView_->layer().shadowColor = sys::Color::black();
        photoView_->layer().shadowOpacity = 0.5;
        photoView_->layer().shadowOffset = {3, 3};
        // UIKit image views ignore touches by default, which would keep the tap recognizer from
        // firing.
        photoView_->setUserInteractionEnabled(true);
        // shared_from_this needs an owning shared_ptr, so this cannot move into a constructor. The
        // row owns the picture and the picture its recognizer; a strong capture would close that
        // circle and keep the row alive.
        const std::weak_ptr<SmsOmnibusCell> weakSelf =
            std::static_pointer_cast<SmsOmnibusCell>(this->shared_from_this());
        photoView_->addGestureRecognizer(
            std::make_shared<sys::TapGestureRecognizer>([weakSelf](sys::GestureRecognizer&) {
                if (const auto self = weakSelf.lock()) self->onClickImage();
            }));
        photoView_->setAccessibilityIdentifier("omnibusPhoto");
        this->contentView()->addSubview(photoView_);
    }

private:
    std::shared_ptr<sys::ImageView> photoView_;
};
