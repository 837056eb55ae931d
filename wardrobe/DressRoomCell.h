#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"
#include "wardrobe/DressRoomCellDelegate.h"

namespace sys {
class Button;
class GestureRecognizer;
class ImageView;
class Label;
}  // namespace sys

// A fitting room in a grid of 145 x 185 points: its picture, name, goods count, the unread
// mark and a delete button; taps on the picture and on the button go to the delegate.
class DressRoomCell : public TNCollectionViewCell {
public:
    static constexpr const char* kPlaceholderImage = "placeHolder_header";
    static constexpr const char* kAddPictureImage = "placeholder_header_add";
    static constexpr const char* kUnreadImage = "circle_red";
    static constexpr const char* kDeleteImage = "del_gray";

    // At the grid's item size, as the grid makes it by class name.
    DressRoomCell() : DressRoomCell(sys::Rect{0, 0, 145, 185}) {}
    explicit DressRoomCell(sys::Rect frame);

    static sys::Size cellSize() { return {145, 185}; }

    void setDelegate(std::weak_ptr<DressRoomCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    void setDelButtonHidden(bool hidden);
    // The picture's recogniser: only a finished tap reaches the delegate.
    void onClickEditPhoto(sys::GestureRecognizer& recognizer);
    void onClickDel();
    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;

    const std::shared_ptr<sys::ImageView>& photoIV() const { return photoIV_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Label>& countLabel() const { return countLabel_; }
    const std::shared_ptr<sys::Button>& delButton() const { return delButton_; }
    const std::shared_ptr<sys::ImageView>& unreadIV() const { return unreadIV_; }

protected:
    void afterInit() override;

private:
    std::weak_ptr<DressRoomCellDelegate> delegate_;
    std::shared_ptr<sys::ImageView> photoIV_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Label> countLabel_;
    std::shared_ptr<sys::Button> delButton_;
    std::shared_ptr<sys::ImageView> unreadIV_;
};
