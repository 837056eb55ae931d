/*
 * Shows items and section headers or footers in a scroll view, keeping views only for what the
 * layout places in the rects to show, plus an item being moved. Counts from the data source feed
 * the layout; layoutItems() then runs tile(), which recycles views that left, asks the data source
 * for new ones and sets their frames. The flags loaded_, layout_->valid_ and cellsStale_ tell
 * whether counts, layout or views must be redone. A reload requested during a pass waits in
 * reloadPending_, while batch updates and interactive moves both go through applyBatch().
 */
#include "platform/uikit/CollectionView.h"

#include <algorithm>
#include <stdexcept>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Nib.h"

namespace sys {
namespace {

std::string describe(const IndexPath& p) {
    return "item " + std::to_string(p.row) + " of section " + std::to_string(p.section);
}

// Gives each kind its own queue, so a header and a footer registered under the same identifier do
// not mix. The newline keeps "ab" with "c" apart from "a" with "bc", provided kinds contain no
// newline themselves.
std::string supplementaryQueue(const std::string& kind, const std::string& identifier) {
    return kind + "\n" + identifier;
}

// The first top-level view of class V that the interface file builds, given `frame`.
template <typename V>
std::shared_ptr<V> fromNib(const std::string& nibName, Rect frame) {
    // The interface file is loaded again on each call, so each view handed out is a new one. Null
    // when no top-level view has the wanted class; the dequeue methods turn that into an
    // exception.
    for (const ViewPtr& view : Nib::loadNibNamed(nibName)) {
        if (auto typed = std::dynamic_pointer_cast<V>(view)) {
            typed->setFrame(frame);
            return typed;
        }
    }
    return nullptr;
}

// Clears the flag on every way out, including an exception from the data source; a flag left set
// would make layoutItems() return early for good. It resets to false rather than to the earlier
// value, so scopes on one flag must not nest.
struct FlagScope {
    explicit FlagScope(bool& flag) : flag(flag) { flag = true; }
    ~FlagScope() { flag = false; }
    bool& flag;
};

}  // namespace

// A null layout is replaced by a default one, so layout_ can be used without a check. The layout
// is not given its back reference here, because shared_from_this() does not work until a
// shared_ptr owns the view.
CollectionView::CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame),
      layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {}

CollectionView::~CollectionView() = default;

void CollectionView::attachLayout() {
    // Does nothing when the layout already points here, or while no shared_ptr owns this view.
    // ensureLayout() calls this each time, so the link is made as soon as it can be.
    if (layout_->collectionView_.lock().get() == this || weak_from_this().expired()) return;
    layout_->collectionView_ = std::static_pointer_cast<CollectionView>(shared_from_this());
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout,
                                             bool animated) {
    (void)animated;
    layout_ = layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>();
    // The layout may arrive already prepared for another view or other counts, so it is marked for
    // a fresh prepare.
    layout_->valid_ = false;
    if (loaded_) layoutItems();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Counts of the old source are not read again here: the next call that needs them loads from
    // the new source, and the next tile() drops the views the old one supplied.
    loaded_ = false;
    cellsStale_ = true;
    setNeedsLayout();
}

void CollectionView::delegateDidChange() {
    // Item sizes, insets and spacings can come from a CollectionViewDelegateFlowLayout, so a new
    // delegate can change any frame.
    layout_->valid_ = false;
    setNeedsLayout();
}

void CollectionView::setBackgroundView(ViewPtr view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // The background stays at index 0, and tile() relies on this when it inserts cells at
        // index 1. Passing null only removes the old background.
        insertSubview(backgroundView_, 0);
    }
}

// ---- Reuse

void CollectionView::registerClass(CellFactory factory, const std::string& identifier) {
    cellReuse_.registerFactory(identifier, std::move(factory));
}

void CollectionView::registerClassNamed(const std::string& className,
                                        const std::string& identifier) {
    registerClass(
        [className](Rect frame) {
            // The name is looked up when a cell is made, not when it is registered. An unknown
            // name or a class that is not a cell gives null here, and the dequeue then throws.
            auto cell = ClassRegistry::create<CollectionViewCell>(className);
            if (cell) cell->setFrame(frame);
            return cell;
        },
        identifier);
}

void CollectionView::registerNib(const std::string& nibName, const std::string& identifier) {
    registerClass([nibName](Rect frame) { return fromNib<CollectionViewCell>(nibName, frame); },
                  identifier);
}

void CollectionView::registerNibForSupplementaryViewOfKind(const std::string& nibName,
                                                           const std::string& kind,
                                                           const std::string& identifier) {
    registerClassForSupplementaryViewOfKind(
        [nibName](Rect frame) { return fromNib<CollectionReusableView>(nibName, frame); }, kind,
        identifier);
}

void CollectionView::registerClassForSupplementaryViewOfKind(SupplementaryFactory factory,
                                                             const std::string& kind,
                                                             const std::string& identifier) {
    supplementaryReuse_.registerFactory(supplementaryQueue(kind, identifier), std::move(factory));
}

// Takes a queued cell if there is one, otherwise makes one with the frame the layout gives the
// item. A queued cell is returned with the frame it last had; tile() sets the right one once the
// data source hands the cell over.
std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath& indexPath) {
    if (!cellReuse_.isRegistered(identifier)) {
        throw std::logic_error("unable to dequeue a cell with identifier \"" + identifier +
                               "\": register a class or nib for it");
    }
    if (auto cell = cellReuse_.takeForReuse(identifier)) return cell;
    ensureLayout();
    const auto attributes = layout_->layoutAttributesForItemAtIndexPath(indexPath);
    auto cell = cellReuse_.make(identifier, attributes ? attributes->frame : Rect{});
    if (!cell) {
        throw std::logic_error("the registration for \"" + identifier + "\" made no cell");
    }
    cell->completeInit();
    // recycle() files the cell under this identifier, so without it the cell would not return to
    // the queue it is dequeued from.
    cell->setReuseIdentifier(identifier);
    return cell;
}

// Works as the cell version does, but the queue key joins kind and identifier, while the view
// itself stores only the bare identifier. Code that queues the view again has to rebuild the key
// from both.
std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(
    const std::string& kind, const std::string& identifier, const IndexPath& indexPath) {
    const std::string key = supplementaryQueue(kind, identifier);
    if (!supplementaryReuse_.isRegistered(key)) {
        throw std::logic_error("unable to dequeue a view of kind " + kind + " with identifier \"" +
                               identifier + "\": register a class or nib for it");
    }
    if (auto view = supplementaryReuse_.takeForReuse(key)) return view;
    ensureLayout();
    const auto attributes = layout_->layoutAttributesForSupplementaryViewOfKind(kind, indexPath);
    auto view = supplementaryReuse_.make(key, attributes ? attributes->frame : Rect{});
    if (!view) {
        throw std::logic_error("the registration for \"" + identifier + "\" made no view");
    }
    view->completeInit();
    view->setReuseIdentifier(identifier);
    return view;
}

// ---- Data

void CollectionView::reloadData() {
    // During a pass the views are being walked, so the reload is only noted, and layoutItems()
    // carries it out after the current tile(). Outside a pass, counts and layout are redone at
    // once, while the cells wait for the next layout.
    if (inLayout_) {
        reloadPending_ = true;
        return;
    }
    loadData();
    cellsStale_ = true;
    cells_.clearSelection();
    setNeedsLayout();
}

void CollectionView::ensureLoaded() {
    if (!loaded_) loadData();
}

void CollectionView::loadData() {
    counts_ = readCounts();
    // Set before ensureLayout(), which calls ensureLoaded(): with the flag still false the two
    // would call each other without end.
    loaded_ = true;
    layout_->valid_ = false;
    ensureLayout();
}

// Returns the counts without storing them, so applyBatch() can compare the new ones with counts_.
// No data source means no sections, and negative answers count as zero.
std::vector<std::int64_t> CollectionView::readCounts() {
    auto source = dataSource();
    if (!source) return {};
    const auto sections =
        std::max<std::int64_t>(0, source->numberOfSectionsInCollectionView(*this));
    std::vector<std::int64_t> counts(sections);
    for (std::int64_t s = 0; s < sections; ++s) {
        counts[s] = std::max<std::int64_t>(0, source->numberOfItemsInSection(*this, s));
    }
    return counts;
}

// Prepares the layout only when it was marked invalid or the view's size changed; a change of
// scroll offset alone reuses it. layoutSize_ starts at -1 by -1, so the first real size differs
// from it.
void CollectionView::ensureLayout() {
    ensureLoaded();
    attachLayout();
    const Size size = bounds().size;
    if (layout_->valid_ && size == layoutSize_) return;
    layoutSize_ = size;
    layout_->prepareLayout(*this);
    setContentSize(layout_->collectionViewContentSize());
}

std::int64_t CollectionView::numberOfSections() {
    ensureLoaded();
    return static_cast<std::int64_t>(counts_.size());
}

std::int64_t CollectionView::numberOfItemsInSection(std::int64_t section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<std::int64_t>(counts_.size())) {
        throw std::out_of_range("section " + std::to_string(section) +
                                " is outside the collection view");
    }
    return counts_[section];
}

// ---- Updates

template <typename Fn>
void CollectionView::update(Fn record) {
    // Going through performBatchUpdates() lets a single change join a batch that is already open;
    // outside one it forms a batch of its own and is applied at once.
    performBatchUpdates([&] { record(batch_); });
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                         std::function<void(bool)> completion) {
    // Only the outermost call starts and applies a batch; nested calls add to the same one. For
    // example, two inserts inside an `updates` block are checked together against the final
    // counts, not one by one.
    if (updateDepth_++ == 0) batch_ = ListUpdateBatch{};
    try {
        if (updates) updates();
    } catch (...) {
        // A throw from the outermost `updates` discards what was recorded, and nothing is applied.
        // In a nested call only the depth drops, as the outer call still owns the batch.
        if (--updateDepth_ == 0) batch_ = ListUpdateBatch{};
        throw;
    }
    if (--updateDepth_ == 0) {
        // The batch is moved out and the member reset before applying, so an update started from a
        // data source or delegate callback begins with an empty batch.
        const ListUpdateBatch batch = std::move(batch_);
        batch_ = ListUpdateBatch{};
        applyBatch(batch);
    }
    if (completion) {
        RunLoop::main().postAfter(kAnimationDuration, unbound([completion = std::move(completion)] {
                                      completion(true);
                                  }));
    }
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    update([&](ListUpdateBatch& b) { b.insertItems(paths); });
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    update([&](ListUpdateBatch& b) { b.deleteItems(paths); });
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    update([&](ListUpdateBatch& b) { b.reloadItems(paths); });
}

void CollectionView::moveItemAtIndexPath(const IndexPath& from, const IndexPath& to) {
    update([&](ListUpdateBatch& b) { b.moveItem(from, to); });
}

void CollectionView::insertSections(const std::vector<std::int64_t>& sections) {
    update([&](ListUpdateBatch& b) { b.insertSections(sections); });
}

void CollectionView::deleteSections(const std::vector<std::int64_t>& sections) {
    update([&](ListUpdateBatch& b) { b.deleteSections(sections); });
}

void CollectionView::reloadSections(const std::vector<std::int64_t>& sections) {
    update([&](ListUpdateBatch& b) { b.reloadSections(sections); });
}

// Checks the batch against the counts before and after it, then carries surviving cells to their
// new index paths and lays out at once. `after` is passed only by moveInternally(); otherwise the
// data source must already report the changed counts.
void CollectionView::applyBatch(const ListUpdateBatch& batch,
                                std::optional<std::vector<std::int64_t>> after) {
    if (!loaded_) {
        // Nothing was shown yet, so there is nothing to check the batch against.
        loadData();
        cellsStale_ = true;
        setNeedsLayout();
        return;
    }
    if (!after) after = readCounts();
    // Runs before any state is changed, so inconsistent counts throw while cells and counts_ still
    // match each other.
    const ListUpdateBatch::Mapping mapping = batch.resolve(counts_, *after, "item");
    if (inLayout_) {
        reloadPending_ = true;
        return;
    }
    cells_.moveKept(ListUpdateBatch::keptRows(mapping), recycler());
    // Headers and footers are not carried over like cells. They are keyed by section, which the
    // batch may have shifted, so all are recycled and asked for again.
    for (auto& [key, view] : supplementaryViews_) recycleSupplementary(key.first, view);
    supplementaryViews_.clear();
    counts_ = std::move(*after);
    layout_->valid_ = false;
    layoutItems();
}

// ---- Layout

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    layoutItems();
}

void CollectionView::contentOffsetDidChange() {
    // Ends the effect of layoutItemsInRect(): once the content moves, only the visible rect counts
    // again.
    extraRect_.reset();
    layoutItems();
}

void CollectionView::boundsSizeDidChange() {
    layoutItems();
}

void CollectionView::layoutItemsInRect(Rect rect) {
    extraRect_ = rect;
    layoutItems();
}

void CollectionView::layoutItems() {
    // Data source and delegate callbacks can call back into methods that lay out, such as
    // visibleCells(). Inside a pass they return here and see the cells placed so far.
    if (inLayout_) return;
    FlagScope scope(inLayout_);
    // A data source may reload the view while it hands out a cell: lay out again after it.
    for (int pass = 0; pass < 4; ++pass) {
        ensureLayout();
        tile();
        if (!reloadPending_) break;
        reloadPending_ = false;
        counts_ = readCounts();
        layout_->valid_ = false;
        cellsStale_ = true;
        cells_.clearSelection();
    }
}

std::vector<CollectionViewLayoutAttributes> CollectionView::elementsToShow() {
    auto elements = layout_->layoutAttributesForElementsInRect(bounds());
    if (!extraRect_) return elements;
    for (auto& extra : layout_->layoutAttributesForElementsInRect(*extraRect_)) {
        // An element in both rects is kept once, compared by category, kind and index path. The
        // kind matters because a section's header and footer can share an index path.
        const bool known = std::any_of(elements.begin(), elements.end(), [&](const auto& e) {
            return e.category == extra.category && e.kind == extra.kind &&
                   e.indexPath == extra.indexPath;
        });
        if (!known) elements.push_back(std::move(extra));
    }
    return elements;
}

void CollectionView::tile() {
    if (cellsStale_) {
        dropAllViews();
        cellsStale_ = false;
    }
    const auto elements = elementsToShow();
    std::set<IndexPath> wanted;
    for (const auto& e : elements) {
        if (e.category == CollectionElementCategory::Cell) wanted.insert(e.indexPath);
    }
    // The item being moved stays under the finger even when its slot scrolls away.
    if (movement_) wanted.insert(movement_->current);
    // Cells that left are recycled before new ones are requested, so the data source can dequeue
    // them for the items coming in.
    cells_.keepOnly(wanted, recycler());
    auto source = dataSource();
    for (const IndexPath& path : wanted) {
        const auto attributes = layout_->layoutAttributesForItemAtIndexPath(path);
        const Rect frame = attributes ? attributes->frame : Rect{};
        auto cell = cells_.find(path);
        if (!cell) {
            cell = source ? source->cellForItemAtIndexPath(*this, path) : nullptr;
            if (!cell) {
                throw std::logic_error("the collection view's data source returned no cell for " +
                                       describe(path));
            }
            // Reloaded while handing the cell out: the items left may be gone; start again.
            if (reloadPending_) return recycle(cell);
            cellReuse_.forget(cell->reuseIdentifier(), cell.get());
            cell->setFrame(frame);
            // Inserting at the bottom, just above any background, keeps cells beneath headers and
            // footers, which are added on top.
            insertSubview(cell, backgroundView_ ? 1 : 0);
            cells_.add(path, cell);
            if (auto d = delegate()) d->willDisplayCell(*this, *cell, path);
            cell->layoutIfNeeded();
        } else {
            cell->setFrame(frame);
        }
        // Placed after setFrame(), so the moving cell has its slot's size but the finger's
        // position. Before the first position update `point` is empty and the cell stays in its
        // slot.
        if (movement_ && movement_->current == path && movement_->point) {
            cell->setCenter(*movement_->point);
        }
    }
    tileSupplementaryViews(elements);
    if (backgroundView_) backgroundView_->setFrame(bounds());
}

void CollectionView::tileSupplementaryViews(
    const std::vector<CollectionViewLayoutAttributes>& elements) {
    std::map<SupplementaryKey, Rect> wanted;
    for (const auto& e : elements) {
        if (e.category == CollectionElementCategory::SupplementaryView) {
            wanted[{e.kind, e.indexPath}] = e.frame;
        }
    }
    for (auto it = supplementaryViews_.begin(); it != supplementaryViews_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        // Recycling comes before the erase, because the entry holds the kind and view it needs.
        recycleSupplementary(it->first.first, it->second);
        it = supplementaryViews_.erase(it);
    }
    auto source = dataSource();
    for (const auto& [key, frame] : wanted) {
        if (auto it = supplementaryViews_.find(key); it != supplementaryViews_.end()) {
            it->second->setFrame(frame);
            continue;
        }
        const auto& [kind, path] = key;
        auto view = source ? source->viewForSupplementaryElementOfKind(*this, kind, path) : nullptr;
        if (!view) {
            throw std::logic_error("the collection view's data source returned no view of kind " +
                                   kind + " for section " + std::to_string(path.section));
        }
        supplementaryReuse_.forget(supplementaryQueue(kind, view->reuseIdentifier()), view.get());
        view->setFrame(frame);
        addSubview(view);
        supplementaryViews_[key] = view;
        view->layoutIfNeeded();
    }
}

void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    cellReuse_.enqueue(cell->reuseIdentifier(), cell);
}

ListCells<CollectionViewCell>::Recycle CollectionView::recycler() {
    return [this](const std::shared_ptr<CollectionViewCell>& cell) { recycle(cell); };
}

void CollectionView::recycleSupplementary(const std::string& kind,
                                          const std::shared_ptr<CollectionReusableView>& view) {
    view->removeFromSuperview();
    // A view the data source made itself, without an identifier, belongs to no queue and is only
    // taken off the screen.
    if (!view->reuseIdentifier().empty()) {
        supplementaryReuse_.enqueue(supplementaryQueue(kind, view->reuseIdentifier()), view);
    }
}

void CollectionView::dropAllViews() {
    cells_.recycleAll(recycler());
    for (auto& [key, view] : supplementaryViews_) recycleSupplementary(key.first, view);
    supplementaryViews_.clear();
}

// ---- Geometry

bool CollectionView::isInData(const IndexPath& indexPath) const {
    return indexPath.section >= 0 &&
           indexPath.section < static_cast<std::int64_t>(counts_.size()) && indexPath.row >= 0 &&
           indexPath.row < counts_[indexPath.section];
}

void CollectionView::checkIndexPath(const IndexPath& indexPath) const {
    if (!isInData(indexPath)) {
        throw std::out_of_range(describe(indexPath) + " is outside the collection view");
    }
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(
    const IndexPath& indexPath) {
    ensureLayout();
    return layout_->layoutAttributesForItemAtIndexPath(indexPath);
}

std::optional<CollectionViewLayoutAttributes>
CollectionView::layoutAttributesForSupplementaryElementOfKind(const std::string& kind,
                                                              const IndexPath& indexPath) {
    ensureLayout();
    return layout_->layoutAttributesForSupplementaryViewOfKind(kind, indexPath);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
    ensureLayout();
    // A tiny rect stands in for the point, and the frame test then drops neighbours it merely
    // reaches. At x = 99.995 it extends to 100.005 and can meet an item starting at 100, which
    // does not contain the point.
    for (const auto& e : layout_->layoutAttributesForElementsInRect({point, Size{0.01, 0.01}})) {
        if (e.category == CollectionElementCategory::Cell && e.frame.contains(point)) {
            return e.indexPath;
        }
    }
    return std::nullopt;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath,
                                             CollectionViewScrollPosition position, bool animated) {
    ensureLayout();
    checkIndexPath(indexPath);
    const Rect f = layout_->layoutAttributesForItemAtIndexPath(indexPath)->frame;
    const EdgeInsets inset = contentInset();
    const Size view = bounds().size;
    Point target = contentOffset();
    switch (position) {
        case CollectionViewScrollPosition::None:
            scrollRectToVisible(f, animated);
            return;
        case CollectionViewScrollPosition::Top:
            target.y = f.minY() - inset.top;
            break;
        case CollectionViewScrollPosition::CenteredVertically:
            // Centres the item in the area between the insets. With height 500, insets 20 and 30,
            // and midY 1000, the offset is 1000 - 20 - 225 = 755; the free area then runs from 775
            // to 1225, with 1000 in its middle.
            target.y = f.midY() - inset.top - (view.height - inset.top - inset.bottom) / 2;
            break;
        case CollectionViewScrollPosition::Bottom:
            target.y = f.maxY() - view.height + inset.bottom;
            break;
        case CollectionViewScrollPosition::Left:
            target.x = f.minX() - inset.left;
            break;
        case CollectionViewScrollPosition::CenteredHorizontally:
            target.x = f.midX() - inset.left - (view.width - inset.left - inset.right) / 2;
            break;
        case CollectionViewScrollPosition::Right:
            target.x = f.maxX() - view.width + inset.right;
            break;
    }
    // Items near an end can ask for an offset outside the content: midY 40 with the numbers above
    // gives -205. The target is therefore clamped before it is set.
    setContentOffset(clampedContentOffset(target), animated);
}

// ---- What shows

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    layoutItems();
    return cells_.cells();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    layoutItems();
    return cells_.indexPaths();
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(
    const IndexPath& indexPath) {
    layoutItems();
    return cells_.find(indexPath);
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
    // Answers from the cells as last laid out, without a new pass; a cell that has been recycled
    // has no path.
    return cells_.indexPathOf(cell);
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(
    const std::string& kind, const IndexPath& indexPath) {
    layoutItems();
    // The row passed in is ignored: a section's header and footer are looked up at row 0.
    auto it = supplementaryViews_.find({kind, {indexPath.section, 0}});
    return it == supplementaryViews_.end() ? nullptr : it->second;
}

// ---- Selection

void CollectionView::selectItemAtIndexPath(const IndexPath& indexPath, bool animated,
                                           CollectionViewScrollPosition position) {
    ensureLoaded();
    checkIndexPath(indexPath);
    cells_.select(indexPath, allowsMultipleSelection_);
    // None means no scrolling here, although scrollToItemAtIndexPath() itself would bring the item
    // into view for None.
    if (position != CollectionViewScrollPosition::None) {
        scrollToItemAtIndexPath(indexPath, position, animated);
    }
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool animated) {
    (void)animated;
    cells_.deselect(indexPath);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    return cells_.selected();
}

bool CollectionView::selectItem(const IndexPath& indexPath) {
    ensureLoaded();
    checkIndexPath(indexPath);
    if (!allowsSelection_) return false;
    // Holding the shared_ptr keeps the delegate alive until both callbacks have run, even if one
    // of them drops it elsewhere.
    auto d = delegate();
    if (d && !d->shouldSelectItemAtIndexPath(*this, indexPath)) return false;
    return cells_.tap(
        indexPath, allowsMultipleSelection_,
        [&](const IndexPath& p) {
            if (d) d->didSelectItemAtIndexPath(*this, p);
        },
        [&](const IndexPath& p) {
            if (d) d->didDeselectItemAtIndexPath(*this, p);
        });
}

// ---- Interactive movement

bool CollectionView::beginInteractiveMovementForItemAtIndexPath(const IndexPath& indexPath) {
    ensureLayout();
    if (movement_ || !isInData(indexPath)) return false;
    auto source = dataSource();
    if (!source || !source->canMoveItemAtIndexPath(*this, indexPath)) return false;
    movement_ = Movement{indexPath, indexPath, std::nullopt};
    return true;
}

// The data source does not know of the move until it ends, so the new counts are worked out here
// instead of read. Moving from section 0 to 1 turns {3, 2} into {2, 3}; within one section the two
// steps cancel out.
void CollectionView::moveInternally(const IndexPath& from, const IndexPath& to) {
    ListUpdateBatch batch;
    batch.moveItem(from, to);
    std::vector<std::int64_t> after = counts_;
    --after[from.section];
    ++after[to.section];
    applyBatch(batch, std::move(after));
}

void CollectionView::updateInteractiveMovementTargetPosition(Point point) {
    if (!movement_) return;
    movement_->point = point;
    // Over a gap there is no target, and the item keeps its current slot while its cell still
    // follows the point.
    const auto target = indexPathForItemAtPoint(point);
    if (target && *target != movement_->current) {
        const IndexPath from = movement_->current;
        // Updated before the move, since applyBatch() lays out at once and tile() uses `current`
        // to find the cell to hold at the finger.
        movement_->current = *target;
        moveInternally(from, *target);
    }
    layoutItems();
}

void CollectionView::endInteractiveMovement() {
    if (!movement_) return;
    const Movement m = *movement_;
    // Cleared before laying out, so the cell drops from the finger into its slot.
    movement_.reset();
    layoutItems();
    if (m.original == m.current) return;
    // The source hears only the net move: an item dragged from row 0 over 1 and 2 to 3 is reported
    // once, as 0 to 3. An item back at its start is not reported.
    if (auto source = dataSource()) source->moveItemAtIndexPath(*this, m.original, m.current);
}

void CollectionView::cancelInteractiveMovement() {
    if (!movement_) return;
    const Movement m = *movement_;
    movement_.reset();
    // Undoes the net move in one step from the current slot; the data source was not told of it,
    // so it needs no correction.
    if (m.current != m.original) moveInternally(m.current, m.original);
    layoutItems();
}

// ---- A finger on the items

bool CollectionView::canTap(const IndexPath& indexPath) {
    auto d = delegate();
    // The delegate is asked only if selection is allowed at all; without a delegate the answer is
    // yes.
    return allowsSelection_ && (!d || d->shouldHighlightItemAtIndexPath(*this, indexPath));
}

void CollectionView::touchesBegan(const std::vector<Touch>& touches) {
    // The tap tracker gets each touch event first, and what it does not take goes on to the scroll
    // view.
    if (!tap_.began(touches, *this, [this](const IndexPath& p) { return canTap(p); }))
        ScrollView::touchesBegan(touches);
}

void CollectionView::touchesMoved(const std::vector<Touch>& touches) {
    if (!tap_.moved(touches)) ScrollView::touchesMoved(touches);
}

void CollectionView::touchesEnded(const std::vector<Touch>& touches) {
    if (!tap_.ended(
            touches, *this, [this](const IndexPath& p) { selectItem(p); }, [](const IndexPath&) {}))
        ScrollView::touchesEnded(touches);
}

void CollectionView::touchesCancelled(const std::vector<Touch>& touches) {
    if (!tap_.cancelled()) ScrollView::touchesCancelled(touches);
}

}  // namespace sys
