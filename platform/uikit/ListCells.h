#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/uikit/IndexPath.h"

namespace sys {

// The cells a list (a table or a collection view) shows, by index path, and the index paths it
// has selected: what both lists do alike with them while tiling, after an update batch and
// when rows are selected. A cell in view always shows whether its index path is selected.
template <typename Cell>
class ListCells {
public:
    using CellPtr = std::shared_ptr<Cell>;
    // Takes a cell leaving view.
    using Recycle = std::function<void(const CellPtr&)>;
    // Hears of one index path.
    using Report = std::function<void(const IndexPath&)>;

    // ---- What shows

    const std::map<IndexPath, CellPtr>& visible() const { return cells_; }
    CellPtr find(const IndexPath& path) const {
        auto it = cells_.find(path);
        return it == cells_.end() ? nullptr : it->second;
    }
    std::optional<IndexPath> indexPathOf(const Cell& cell) const {
        for (const auto& [path, visible] : cells_) {
            if (visible.get() == &cell) return path;
        }
        return std::nullopt;
    }
    std::vector<IndexPath> indexPaths() const {
        std::vector<IndexPath> out;
        for (const auto& [path, cell] : cells_) out.push_back(path);
        return out;
    }
    std::vector<CellPtr> cells() const {
        std::vector<CellPtr> out;
        for (const auto& [path, cell] : cells_) out.push_back(cell);
        return out;
    }

    // A cell coming into view at `path`.
    void add(const IndexPath& path, CellPtr cell) {
        cell->setSelected(selected_.count(path) > 0);
        cells_[path] = std::move(cell);
    }
    // Hands the cells whose index paths are not `wanted` to `recycle`.
    void keepOnly(const std::set<IndexPath>& wanted, const Recycle& recycle) {
        for (auto it = cells_.begin(); it != cells_.end();) {
            if (wanted.count(it->first)) {
                ++it;
                continue;
            }
            recycle(it->second);
            it = cells_.erase(it);
        }
    }
    void recycleAll(const Recycle& recycle) {
        for (auto& [path, cell] : cells_) recycle(cell);
        cells_.clear();
    }
    // After an update batch: the cells and selections of the rows the batch keeps (position
    // before -> after, ListUpdateBatch::keptRows) move to their new index paths; the other
    // cells go to `recycle` and the other selections are dropped.
    void moveKept(const std::map<IndexPath, IndexPath>& kept, const Recycle& recycle) {
        std::map<IndexPath, CellPtr> cells;
        for (auto& [path, cell] : cells_) {
            auto it = kept.find(path);
            if (it == kept.end()) {
                recycle(cell);
            } else {
                cells[it->second] = cell;
            }
        }
        cells_.swap(cells);
        std::set<IndexPath> selected;
        for (const IndexPath& path : selected_) {
            if (auto it = kept.find(path); it != kept.end()) selected.insert(it->second);
        }
        selected_.swap(selected);
    }

    // ---- Selection

    bool isSelected(const IndexPath& path) const { return selected_.count(path) > 0; }
    // The first selected index path in order, or none.
    std::optional<IndexPath> firstSelected() const {
        if (selected_.empty()) return std::nullopt;
        return *selected_.begin();
    }
    std::vector<IndexPath> selected() const { return {selected_.begin(), selected_.end()}; }
    // Forgets the selection without touching the cells (they are about to be asked for again).
    void clearSelection() { selected_.clear(); }
    // Selects `path`. Without multiple selection the other selected index paths are deselected
    // first, each then reported to `deselected`.
    void select(const IndexPath& path, bool multiple, const Report& deselected = {}) {
        if (!multiple) {
            for (const IndexPath& other : std::set<IndexPath>(selected_)) {
                if (other == path) continue;
                deselect(other);
                if (deselected) deselected(other);
            }
        }
        selected_.insert(path);
        showSelection(path, true);
    }
    // False when `path` was not selected.
    bool deselect(const IndexPath& path) {
        if (!selected_.erase(path)) return false;
        showSelection(path, false);
        return true;
    }
    // A finger's tap on `path`, once the list has agreed to it: with multiple selection a tap on
    // a selected index path deselects it (reported to `deselected`; false); otherwise `path` is
    // selected as by select() and reported to `selectedNow` (true).
    bool tap(const IndexPath& path, bool multiple, const Report& selectedNow,
             const Report& deselected) {
        if (multiple && deselect(path)) {
            deselected(path);
            return false;
        }
        select(path, multiple, deselected);
        selectedNow(path);
        return true;
    }

private:
    void showSelection(const IndexPath& path, bool selected) const {
        if (auto it = cells_.find(path); it != cells_.end()) it->second->setSelected(selected);
    }

    std::map<IndexPath, CellPtr> cells_;
    std::set<IndexPath> selected_;
};

}  // namespace sys
