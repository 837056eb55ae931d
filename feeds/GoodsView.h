#pragma once

#include <cstdint>
#include <memory>

#include "platform/uikit/View.h"

namespace sys {
class ImageView;
}
class GoodsItem;
class GoodsView;

// Hears taps on the cells of a nine-cell grid.
class GoodsViewDelegate {
public:
    virtual ~GoodsViewDelegate() = default;
    virtual void goodsViewSelected(GoodsView& view) = 0;
};

// One cell of a nine-cell grid: a goods picture. Its tag is always 1000 + its slot.
class GoodsView : public sys::View {
public:
    static constexpr std::int64_t kTagBase = 1000;
    static constexpr const char* kShakeKey = "shakeAnimation";

    explicit GoodsView(sys::Rect frame);

    std::int64_t index() const { return index_; }
    // Moves the cell to a slot: its index and tag follow.
    void setIndex(std::int64_t index);
    const std::shared_ptr<sys::ImageView>& imageview() const { return imageview_; }
    const std::shared_ptr<GoodsItem>& goods() const { return goods_; }
    // Shows the goods; none empties the cell.
    void setGoods(std::shared_ptr<GoodsItem> goods);
    void setDelegate(std::weak_ptr<GoodsViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void starEditing();
    void endEditing();

    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    std::int64_t index_ = 0;
    std::shared_ptr<sys::ImageView> imageview_;
    std::shared_ptr<GoodsItem> goods_;
    std::weak_ptr<GoodsViewDelegate> delegate_;
};
