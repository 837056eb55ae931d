/*
 * Lays out nine goods cells in a 3 by 3 grid and lets a long press drag one filled cell onto
 * another to swap their places. A cell's index is its slot in the post, while its position in
 * viewArray_ stays as created. A drag exchanges indexes and centres but not array entries, so
 * reading by slot goes through goodsViewOfIndex. The start point, origin point and contain_ flag
 * carry one drag from its beginning to its end.
 */
#include "feeds/NineCellView.h"

#include "goods/catalogue/GoodsItem.h"
#include "platform/uikit/Animation.h"
#include "platform/uikit/LongPressGestureRecognizer.h"

namespace {

bool holdsGoods(const GoodsView& cell) {
    return cell.goods() != nullptr;
}

}  // namespace

NineCellView::NineCellView(sys::Rect frame, const NineCellLayoutModel& layout) : sys::View(frame) {
    const sys::Size cell = layout.size;
    const sys::EdgeInsets& inset = layout.edgeInset;
    // The width left after the insets and three cells is split into two gaps. For example, width
    // 320, insets of 10 and cells of 90 give (320 - 20 - 270) / 2 = 15, so columns start at 10,
    // 115 and 220.
    const double horizontalGap = (frame.size.width - inset.left - inset.right - 3 * cell.width) / 2;
    const double verticalGap = (frame.size.height - inset.top - inset.bottom - 3 * cell.height) / 2;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            auto view = std::make_shared<GoodsView>(
                sys::Rect{inset.left + column * (cell.width + horizontalGap),
                          inset.top + row * (cell.height + verticalGap), cell.width, cell.height});
            // Slots run row by row: row 1, column 2 is slot 5.
            view->setIndex(column + 3 * row);
            addSubview(view);
            viewArray_.push_back(std::move(view));
        }
    }
}

void NineCellView::setDelegate(const std::weak_ptr<GoodsViewDelegate>& delegate) {
    for (const auto& cell : viewArray_) cell->setDelegate(delegate);
}

// Cells beyond the end of the list are emptied and stop taking touches; goods beyond the ninth are
// ignored.
void NineCellView::setGoodsArray(const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    for (std::size_t k = 0; k < viewArray_.size(); ++k) {
        const bool filled = k < goods.size();
        viewArray_[k]->setGoods(filled ? goods[k] : nullptr);
        viewArray_[k]->setUserInteractionEnabled(filled);
    }
}

// Null goods or an empty gid leave the cell as it is, so this cannot clear one. A slot without a
// cell, such as 9, does nothing.
void NineCellView::setGoods(const std::shared_ptr<GoodsItem>& goods, std::int64_t slot) {
    if (!goods || goods->gid().empty()) return;
    for (const auto& cell : viewArray_) {
        if (cell->index() == slot) cell->setGoods(goods);
    }
}

std::shared_ptr<GoodsView> NineCellView::goodsViewOfIndex(std::int64_t slot) const {
    for (const auto& cell : viewArray_) {
        if (cell->index() == slot) return cell;
    }
    return nullptr;
}

// Goes by slot rather than array position, so the order after a drag is the order returned. Empty
// cells are skipped, so the result may be shorter than nine.
std::vector<std::shared_ptr<GoodsItem>> NineCellView::goodsItems() const {
    std::vector<std::shared_ptr<GoodsItem>> goods;
    for (std::int64_t slot = 0; slot < static_cast<std::int64_t>(kCellCount); ++slot) {
        const auto cell = goodsViewOfIndex(slot);
        if (cell && cell->goods() && !cell->goods()->gid().empty()) goods.push_back(cell->goods());
    }
    return goods;
}

void NineCellView::setEnableMove(bool enable) {
    if (!enable) return;
    // The view must already be owned by a shared_ptr, so this cannot run in the constructor. Weak
    // captures keep the handlers, which the cells hold through their recognizers, from keeping the
    // grid and cells alive.
    const std::weak_ptr<NineCellView> weakSelf =
        std::static_pointer_cast<NineCellView>(shared_from_this());
    for (const auto& cell : viewArray_) {
        const std::weak_ptr<GoodsView> weakCell = cell;
        cell->addGestureRecognizer(std::make_shared<sys::LongPressGestureRecognizer>(
            [weakSelf, weakCell](sys::GestureRecognizer& press) {
                const auto self = weakSelf.lock();
                const auto pressed = weakCell.lock();
                if (!self || !pressed) return;
                self->goodsViewLongPressed(*pressed, press.state(),
                                           press.locationInView(pressed.get()));
            }));
    }
}

// Returns a position in viewArray_, not a slot, or -1 over a gap or outside the grid. The dragged
// cell is skipped because its own frame would contain its centre.
std::int64_t NineCellView::indexOfPoint(sys::Point point, const GoodsView& dragged) const {
    for (std::size_t k = 0; k < viewArray_.size(); ++k) {
        if (viewArray_[k].get() == &dragged) continue;
        if (viewArray_[k]->frame().contains(point)) return static_cast<std::int64_t>(k);
    }
    return -1;
}

void NineCellView::goodsViewLongPressed(GoodsView& cell, sys::GestureRecognizerState state,
                                        sys::Point pointInCell) {
    if (!holdsGoods(cell)) return;
    bringSubviewToFront(&cell);
    switch (state) {
        case sys::GestureRecognizerState::Began: {
            startPoint_ = pointInCell;
            originPoint_ = cell.center();
            for (const auto& other : viewArray_) {
                if (other.get() != &cell && holdsGoods(*other)) other->starEditing();
            }
            sys::Animation::animate(kLiftDuration, [&cell] {
                cell.setTransform(sys::AffineTransform::scale(1.1, 1.1));
                cell.setAlpha(0.7);
            });
            contain_ = false;
            break;
        }
        case sys::GestureRecognizerState::Changed: {
            const sys::Point centre = cell.center();
            // The point is measured inside the moving cell, so its distance from startPoint_ is
            // just the step still to make. Once the cell has caught up, a still finger adds
            // nothing.
            cell.setCenter({centre.x + pointInCell.x - startPoint_.x,
                            centre.y + pointInCell.y - startPoint_.y});
            const std::int64_t hit = indexOfPoint(cell.center(), cell);
            if (hit < 0) {
                contain_ = false;
                break;
            }
            const auto& target = viewArray_[static_cast<std::size_t>(hit)];
            if (!holdsGoods(*target)) break;
            const sys::Point targetCentre = target->center();
            const std::int64_t targetIndex = target->index();
            // Only the indexes are exchanged; this alone changes the order that goodsItems
            // returns.
            target->setIndex(cell.index());
            cell.setIndex(targetIndex);
            contain_ = true;
            // Copied before originPoint_ is overwritten: the target slides into the place left
            // free, and its old centre becomes the dragged cell's new home. A further swap in the
            // same drag starts from there.
            const sys::Point destination = originPoint_;
            sys::Animation::animate(kLiftDuration,
                                    [target, destination] { target->setCenter(destination); });
            originPoint_ = targetCentre;
            break;
        }
        // A cancelled press ends the drag as a release does, so nothing stays lifted or shaking.
        case sys::GestureRecognizerState::Ended:
        case sys::GestureRecognizerState::Cancelled:
            endDrag(cell);
            break;
        default:
            break;
    }
}

void NineCellView::endDrag(GoodsView& cell) {
    const sys::Point origin = originPoint_;
    const bool swapped = contain_;
    std::vector<std::shared_ptr<GoodsView>> cells = viewArray_;
    // The copied cell list keeps the dragged cell alive for the reference captured beside it, and
    // the copied point and flag are untouched by a later drag.
    sys::Animation::animate(kLiftDuration, [cells, &cell, origin, swapped] {
        for (const auto& each : cells) each->endEditing();
        cell.setTransform(sys::AffineTransform());
        cell.setAlpha(1);
        // Without a swap under it, the cell goes to its current home: where it started, or the
        // centre of the last cell it changed places with.
        if (!swapped) cell.setCenter(origin);
    });
}
