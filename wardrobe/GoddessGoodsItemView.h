/*
 * Gives the shop's grid its cell and the cell's size. The views are made in afterInit, so the
 * accessors return null until it has run; after that onReloadData may be called again and again
 * with new items.
 */
#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class Button;
class ImageView;
class Label;
}  // namespace sys
class QYWhiteVoiceAnimationView;

// A goods of the goddess's shop: its picture with the sold badge, her text comment or a button
// that plays her voice comment, and the price.
class GoddessGoodsItemView : public TNCollectionViewCell {
public:
    static constexpr const char* kVoiceImage = "circle_black";
    static constexpr const char* kVoiceStillImage = "volume_white_0003";

    // Repeats the size in cellSize(), so the two must change together; the fixed heights in
    // afterInit are laid out for 295 as well.
    GoddessGoodsItemView() : GoddessGoodsItemView(sys::Rect{0, 0, 145, 295}) {}
    explicit GoddessGoodsItemView(sys::Rect frame);

    static sys::Size cellSize() { return {145, 295}; }

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    // Plays the clip of the item shown last, so it relies on an earlier onReloadData.
    void onVoiceButtonClicked();

    const std::shared_ptr<sys::ImageView>& imageView() const { return imageView_; }
    // Lies inside the picture, so its frame is in the picture's coordinates and not the cell's.
    const std::shared_ptr<sys::Label>& soldLabel() const { return soldLabel_; }
    const std::shared_ptr<sys::Label>& commentLabel() const { return commentLabel_; }
    const std::shared_ptr<sys::Button>& voiceButton() const { return voiceButton_; }
    const std::shared_ptr<QYWhiteVoiceAnimationView>& voiceAnimationView() const {
        return voiceAnimationView_;
    }
    const std::shared_ptr<sys::Label>& priceLabel() const { return priceLabel_; }

protected:
    void afterInit() override;

private:
    std::shared_ptr<sys::ImageView> imageView_;
    std::shared_ptr<sys::Label> soldLabel_;
    std::shared_ptr<sys::Label> commentLabel_;
    std::shared_ptr<sys::Button> voiceButton_;
    std::shared_ptr<QYWhiteVoiceAnimationView> voiceAnimationView_;
    std::shared_ptr<sys::Label> priceLabel_;
    std::shared_ptr<sys::View> bottomLine_;
    // Kept because the item itself is not: the tap comes long after onReloadData. It is set even
    // when a text comment hides the button.
    std::string voiceUrl_;
};
