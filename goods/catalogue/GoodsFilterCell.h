#pragma once

#include <memory>

#include "goods/catalogue/GoodsFilterItemCell.h"

namespace sys {
class ImageView;
class Label;
}  // namespace sys

// A brand tile of the goods filter: the brand's logo, or its name while there is no logo, and
// a pink frame when chosen. Laid out by the interface file "GoodsFilterCell". A touch flips
// the brand's mark, repaints and tells the panel.
class GoodsFilterCell : public GoodsFilterItemCell {
public:
    static constexpr const char* kNibName = "GoodsFilterCell";

    GoodsFilterCell() = default;

    // Registers the interface file's builder (once per process).
    static void registerNib();

    void onReloadData(const std::shared_ptr<TNModelItem>& item) override;
    void refreshSelectedStatusWithItem(const std::shared_ptr<TNModelItem>& item) override;

    std::shared_ptr<sys::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<sys::ImageView> photoIV() const { return photoIV_.lock(); }
    std::shared_ptr<sys::Label> selLabel() const { return selLabel_.lock(); }

private:
    static std::vector<sys::ViewPtr> build(sys::Object* owner);

    std::weak_ptr<sys::Label> nameLabel_;
    std::weak_ptr<sys::ImageView> photoIV_;
    std::weak_ptr<sys::Label> selLabel_;
};
