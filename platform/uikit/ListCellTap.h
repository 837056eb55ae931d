#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/IndexPath.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/Touch.h"
#include "platform/uikit/View.h"

namespace sys {

// A finger on one cell of a list (a table or a collection view): while it is held the cell
// shows highlighted (when the list lets it); lifted without having wandered further than a
// tap may, it is a tap on the cell's index path; lifted after a stroke to the left (a list that
// scrolls sideways takes that stroke itself), it is a swipe on it. A touch the list's
// scrolling takes is cancelled before it ends, so it never becomes a tap.
template <typename Cell>
class ListCellTap {
public:
    // How far to the left, and how much more sideways than up or down, a stroke goes to be a
    // swipe.
    static constexpr double kSwipeDistance = 30;
    static constexpr double kSwipeSlant = 2;

    // A list's touchesBegan/Moved/Ended/Cancelled hand their touches here first; false: the
    // touch is not on a cell and goes on up the responder chain. `list` answers
    // indexPathForCell(); `selectable(path)` whether the item may light up and be tapped now;
    // `select(path)` is the tap, `swipe(path)` the swipe to the left.
    template <typename List, typename Selectable>
    bool began(const std::vector<Touch>& touches, List& list, Selectable&& selectable) {
        const auto cell = touches.empty() ? nullptr : cellUnder(touches.front(), list);
        const auto path = cell ? list.indexPathForCell(*cell) : std::nullopt;
        if (!path) return false;
        cancelled();
        cell_ = cell;
        path_ = *path;
        start_ = touches.front().windowLocation;
        active_ = true;
        selectable_ = selectable(*path);
        if (selectable_) cell->setHighlighted(true);
        return true;
    }
    bool moved(const std::vector<Touch>& touches) {
        if (!active_) return false;
        if (!touches.empty() && selectable_ && wandered(touches.front().windowLocation)) {
            unhighlight();
            selectable_ = false;
        }
        return true;
    }
    template <typename List, typename Select, typename Swipe>
    bool ended(const std::vector<Touch>& touches, List& list, Select&& select, Swipe&& swipe) {
        if (!active_) return false;
        const bool tapped = selectable_ && !cell_.expired();
        const IndexPath path = path_;
        const Point start = start_;
        cancelled();
        // The cell still shows that item (a reload while the finger was down may have moved
        // it on).
        const auto cell = touches.empty() ? nullptr : cellUnder(touches.front(), list);
        if (!cell || list.indexPathForCell(*cell) != path) return true;
        const Point end = touches.front().windowLocation;
        const double dx = end.x - start.x, dy = end.y - start.y;
        if (tapped) {
            select(path);
        } else if (dx <= -kSwipeDistance && -dx >= kSwipeSlant * std::abs(dy)) {
            swipe(path);
        }
        return true;
    }
    bool cancelled() {
        const bool was = active_;
        unhighlight();
        cell_.reset();
        active_ = selectable_ = false;
        return was;
    }

private:
    // The nearest cell among the touched view and its superviews, below `list`.
    static std::shared_ptr<Cell> cellUnder(const Touch& touch, const View& list) {
        for (ViewPtr v = touch.view.lock(); v && v.get() != &list; v = v->superview()) {
            if (auto cell = std::dynamic_pointer_cast<Cell>(v)) return cell;
        }
        return nullptr;
    }
    bool wandered(Point windowPoint) const {
        return std::hypot(windowPoint.x - start_.x, windowPoint.y - start_.y) >
               TapGestureRecognizer::kAllowableMovement;
    }
    void unhighlight() {
        if (auto cell = cell_.lock(); cell && selectable_) cell->setHighlighted(false);
    }

    std::weak_ptr<Cell> cell_;
    IndexPath path_;
    Point start_;
    bool active_ = false;
    bool selectable_ = false;
};

}  // namespace sys
