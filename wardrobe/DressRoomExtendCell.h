#pragma once

#include <memory>

#include "ui/TNCollectionViewCell.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// One of the picking hub's pools (her shop, her collection, the nine-cell and omnibus pools):
// a centred picture sized and shaped by the pool's type, its title and count.
class DressRoomExtendCell : public TNCollectionViewCell {
public:
    static constexpr const char* kPlaceholderImage = "placeHolder_header";

    // At the grid's item size, as the grid makes it by class name.
    DressRoomExtendCell() : DressRoomExtendCell(sys::Rect{0, 0, 145, 185}) {}
    explicit DressRoomExtendCell(sys::Rect frame);

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;

    const std::shared_ptr<sys::ImageView>& photoIV() const { return photoIV_; }
    const std::shared_ptr<sys::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<sys::Label>& countLabel() const { return countLabel_; }

protected:
    void afterInit() override;

private:
    std::shared_ptr<sys::ImageView> photoIV_;
    std::shared_ptr<sys::Label> titleLabel_;
    std::shared_ptr<sys::Label> countLabel_;
};
