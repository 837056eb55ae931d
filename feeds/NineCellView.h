#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "feeds/GoodsView.h"
#include "feeds/NineCellLayoutModel.h"
#include "platform/uikit/GestureRecognizer.h"
#include "platform/uikit/View.h"

class GoodsItem;

// The 3 x 3 goods grid of a nine-cell post. Cells keep their creation order in viewArray, but
// with dragging on, a long press lifts a cell and dragging it over another swaps their slots;
// goodsItems answers the goods in the order they are seen.
class NineCellView : public sys::View {
public:
    static constexpr std::size_t kCellCount = 9;
    static constexpr double kLiftDuration = 0.2;

    NineCellView(sys::Rect frame, const NineCellLayoutModel& layout);

    const std::vector<std::shared_ptr<GoodsView>>& viewArray() const { return viewArray_; }
    void setDelegate(const std::weak_ptr<GoodsViewDelegate>& delegate);
    // Cell k of viewArray shows goods k; cells past the goods are emptied and take no touches.
    void setGoodsArray(const std::vector<std::shared_ptr<GoodsItem>>& goods);
    // Puts a goods with an id into the cell at the slot.
    void setGoods(const std::shared_ptr<GoodsItem>& goods, std::int64_t slot);
    std::shared_ptr<GoodsView> goodsViewOfIndex(std::int64_t slot) const;
    std::vector<std::shared_ptr<GoodsItem>> goodsItems() const;
    void setEnableMove(bool enable);

    // One step of a drag of `cell`, the touch at `pointInCell` in the cell's own coordinates.
    void goodsViewLongPressed(GoodsView& cell, sys::GestureRecognizerState state,
                              sys::Point pointInCell);
    // The position in viewArray of the first other cell whose frame holds the point, or -1.
    std::int64_t indexOfPoint(sys::Point point, const GoodsView& dragged) const;

private:
    void endDrag(GoodsView& cell);

    std::vector<std::shared_ptr<GoodsView>> viewArray_;
    sys::Point startPoint_;
    sys::Point originPoint_;
    bool contain_ = false;
};
