#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/uikit/CollectionReusableView.h"
#include "platform/uikit/CollectionViewCell.h"
#include "platform/uikit/CollectionViewFlowLayout.h"
#include "platform/uikit/IndexPath.h"
#include "platform/uikit/ListCellTap.h"
#include "platform/uikit/ListCells.h"
#include "platform/uikit/ListUpdateBatch.h"
#include "platform/uikit/ReuseQueue.h"
#include "platform/uikit/ScrollView.h"

namespace sys {

class CollectionView;

enum class CollectionViewScrollPosition {
    None,
    Top,
    CenteredVertically,
    Bottom,
    Left,
    CenteredHorizontally,
    Right
};

// Where a collection view's items come from. The counts and cells are required.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual std::int64_t numberOfSectionsInCollectionView(CollectionView& collectionView) {
        (void)collectionView;
        return 1;
    }
    virtual std::int64_t numberOfItemsInSection(CollectionView& collectionView,
                                                std::int64_t section) = 0;
    // Asked only for items coming into view; must return a cell.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(
        CollectionView& collectionView, const IndexPath& indexPath) = 0;
    // Asked for every header or footer the layout gives a size; must then return a view.
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(
        CollectionView& collectionView, const std::string& kind, const IndexPath& indexPath) {
        (void)collectionView, (void)kind, (void)indexPath;
        return nullptr;
    }
    virtual bool canMoveItemAtIndexPath(CollectionView& collectionView,
                                        const IndexPath& indexPath) {
        (void)collectionView, (void)indexPath;
        return true;
    }
    // An interactive move has ended: the item at `from` now sits at `to`.
    virtual void moveItemAtIndexPath(CollectionView& collectionView, const IndexPath& from,
                                     const IndexPath& to) {
        (void)collectionView, (void)from, (void)to;
    }
};

// Display and selection of a collection view's items, and its scrolling.
class CollectionViewDelegate : public virtual ScrollViewDelegate {
public:
    // Whether a finger on the item lights it up; an item that may not light up is not
    // selected by a tap either.
    virtual bool shouldHighlightItemAtIndexPath(CollectionView& collectionView,
                                                const IndexPath& indexPath) {
        (void)collectionView, (void)indexPath;
        return true;
    }
    virtual bool shouldSelectItemAtIndexPath(CollectionView& collectionView,
                                             const IndexPath& indexPath) {
        (void)collectionView, (void)indexPath;
        return true;
    }
    virtual void didSelectItemAtIndexPath(CollectionView& collectionView,
                                          const IndexPath& indexPath) {
        (void)collectionView, (void)indexPath;
    }
    virtual void didDeselectItemAtIndexPath(CollectionView& collectionView,
                                            const IndexPath& indexPath) {
        (void)collectionView, (void)indexPath;
    }
    virtual void willDisplayCell(CollectionView& collectionView, CollectionViewCell& cell,
                                 const IndexPath& indexPath) {
        (void)collectionView, (void)cell, (void)indexPath;
    }
};

// Per-item and per-section metrics for a flow layout; each default answers the layout's own
// value.
class CollectionViewDelegateFlowLayout : public virtual CollectionViewDelegate {
public:
    virtual Size sizeForItemAtIndexPath(CollectionView& collectionView,
                                        CollectionViewFlowLayout& layout,
                                        const IndexPath& indexPath) {
        (void)collectionView, (void)indexPath;
        return layout.itemSize();
    }
    virtual EdgeInsets insetForSectionAtIndex(CollectionView& collectionView,
                                              CollectionViewFlowLayout& layout,
                                              std::int64_t section) {
        (void)collectionView, (void)section;
        return layout.sectionInset();
    }
    virtual double minimumLineSpacingForSectionAtIndex(CollectionView& collectionView,
                                                       CollectionViewFlowLayout& layout,
                                                       std::int64_t section) {
        (void)collectionView, (void)section;
        return layout.minimumLineSpacing();
    }
    virtual double minimumInteritemSpacingForSectionAtIndex(CollectionView& collectionView,
                                                            CollectionViewFlowLayout& layout,
                                                            std::int64_t section) {
        (void)collectionView, (void)section;
        return layout.minimumInteritemSpacing();
    }
    virtual Size referenceSizeForHeaderInSection(CollectionView& collectionView,
                                                 CollectionViewFlowLayout& layout,
                                                 std::int64_t section) {
        (void)collectionView, (void)section;
        return layout.headerReferenceSize();
    }
    virtual Size referenceSizeForFooterInSection(CollectionView& collectionView,
                                                 CollectionViewFlowLayout& layout,
                                                 std::int64_t section) {
        (void)collectionView, (void)section;
        return layout.footerReferenceSize();
    }
};

// A scrolling grid of items in sections, placed by a flow layout.
//
// Loading, reuse, updates and the visible rect follow the same rules as TableView: counts and
// the layout are read at once on reloadData() (or the first layout), cells only for the items
// whose frames meet the visible rect, when the view lays out (next turn of the run loop after
// reloadData(), at once after scrolling, resizing or an update batch, or when a test asks).
// Supplementary views (section headers and footers) are asked for in the same way. A finger on
// an item highlights and taps it as a finger on a table's row does (shouldHighlight, then
// selectItem()).
class CollectionView : public ScrollView {
public:
    // Registrations make views with the frame the layout gives them.
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(Rect frame)>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>(Rect frame)>;

    CollectionView(Rect frame, std::shared_ptr<CollectionViewFlowLayout> layout);
    ~CollectionView() override;

    const std::shared_ptr<CollectionViewFlowLayout>& collectionViewLayout() const {
        return layout_;
    }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewFlowLayout> layout,
                                 bool animated = false);

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    // The scroll view's delegate, when it is a CollectionViewDelegate.
    std::shared_ptr<CollectionViewDelegate> delegate() const {
        return delegateAs<CollectionViewDelegate>();
    }
    void setDelegate(const std::weak_ptr<CollectionViewDelegate>& delegate) {
        ScrollView::setDelegate(delegate.lock());
    }
    const ViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewPtr view);

    // Reuse.
    void registerClass(CellFactory factory, const std::string& identifier);
    template <typename Cell>
    void registerClass(const std::string& identifier) {
        registerClass([](Rect frame) { return make<Cell>(frame); }, identifier);
    }
    // A cell class known by name to the class registry (made with its plain constructor,
    // then given its frame).
    void registerClassNamed(const std::string& className, const std::string& identifier);
    // Views built by the interface file's registered builder (its first top-level view of the
    // right class), given the layout's frame.
    void registerNib(const std::string& nibName, const std::string& identifier);
    void registerNibForSupplementaryViewOfKind(const std::string& nibName, const std::string& kind,
                                               const std::string& identifier);
    void registerClassForSupplementaryViewOfKind(SupplementaryFactory factory,
                                                 const std::string& kind,
                                                 const std::string& identifier);
    template <typename V>
    void registerClassForSupplementaryViewOfKind(const std::string& kind,
                                                 const std::string& identifier) {
        registerClassForSupplementaryViewOfKind([](Rect frame) { return make<V>(frame); }, kind,
                                                identifier);
    }
    // A queued cell (prepared for reuse) or a new one from the registration; an identifier
    // without registration throws std::logic_error.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(
        const std::string& identifier, const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(
        const std::string& kind, const std::string& identifier, const IndexPath& indexPath);

    // Data.
    void reloadData();
    std::int64_t numberOfSections();
    std::int64_t numberOfItemsInSection(std::int64_t section);
    // The changes made by `updates` form one batch, checked against the data source's counts
    // afterwards (std::logic_error when inconsistent). `completion` runs with true once the
    // animation time has passed on the clock.
    void performBatchUpdates(const std::function<void()>& updates,
                             std::function<void(bool)> completion = {});
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void moveItemAtIndexPath(const IndexPath& from, const IndexPath& to);
    void insertSections(const std::vector<std::int64_t>& sections);
    void deleteSections(const std::vector<std::int64_t>& sections);
    void reloadSections(const std::vector<std::int64_t>& sections);

    // Geometry (content coordinates).
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath);
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryElementOfKind(
        const std::string& kind, const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    // An index path outside the data throws std::out_of_range.
    void scrollToItemAtIndexPath(const IndexPath& indexPath, CollectionViewScrollPosition position,
                                 bool animated);

    // What shows.
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    // None when the item is not in view.
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(
        const std::string& kind, const IndexPath& indexPath);

    // Selection by code (the delegate is not told).
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
    void selectItemAtIndexPath(const IndexPath& indexPath, bool animated,
                               CollectionViewScrollPosition position);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const;

    // Interactive reordering: the item follows the point (content coordinates) and the others
    // make room for it; the end tells the data source where it went (moveItemAtIndexPath),
    // a cancel puts it back. begin is refused (false) for an item that cannot move or while
    // another move runs.
    bool beginInteractiveMovementForItemAtIndexPath(const IndexPath& indexPath);
    void updateInteractiveMovementTargetPosition(Point point);
    void endInteractiveMovement();
    void cancelInteractiveMovement();

    // Test driving.
    // A tap on the item: shouldSelect, the previous selection cleared (didDeselect) unless
    // multiple selection is on, then didSelect. False when nothing was selected. An item
    // outside the data throws std::out_of_range.
    bool selectItem(const IndexPath& indexPath);
    // Lays out the items in `rect` as well as the visible ones; they stay until the content
    // moves.
    void layoutItemsInRect(Rect rect);

    void layoutSubviews() override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange() override;
    void delegateDidChange() override;

private:
    using SupplementaryKey = std::pair<std::string, IndexPath>;
    struct Movement {
        IndexPath original, current;
        std::optional<Point> point;
    };

    void attachLayout();
    void ensureLoaded();
    void loadData();
    std::vector<std::int64_t> readCounts();
    void ensureLayout();
    void layoutItems();
    void tile();
    void tileSupplementaryViews(const std::vector<CollectionViewLayoutAttributes>& elements);
    std::vector<CollectionViewLayoutAttributes> elementsToShow();
    void recycle(const std::shared_ptr<CollectionViewCell>& cell);
    ListCells<CollectionViewCell>::Recycle recycler();
    void recycleSupplementary(const std::string& kind,
                              const std::shared_ptr<CollectionReusableView>& view);
    void dropAllViews();
    void applyBatch(const ListUpdateBatch& batch,
                    std::optional<std::vector<std::int64_t>> after = std::nullopt);
    template <typename Fn>
    void update(Fn record);
    void moveInternally(const IndexPath& from, const IndexPath& to);
    bool isInData(const IndexPath& indexPath) const;
    void checkIndexPath(const IndexPath& indexPath) const;
    // Whether a finger may light up the item and tap it now.
    bool canTap(const IndexPath& indexPath);

    std::shared_ptr<CollectionViewFlowLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    ViewPtr backgroundView_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;

    ReuseQueue<CollectionViewCell, Rect> cellReuse_;
    ReuseQueue<CollectionReusableView, Rect> supplementaryReuse_;
    bool loaded_ = false;
    bool cellsStale_ = false;
    bool reloadPending_ = false;
    bool inLayout_ = false;
    // The size the layout was last prepared for.
    Size layoutSize_{-1, -1};
    std::vector<std::int64_t> counts_;
    std::optional<Rect> extraRect_;
    ListCells<CollectionViewCell> cells_;
    std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> supplementaryViews_;
    int updateDepth_ = 0;
    ListUpdateBatch batch_;
    std::optional<Movement> movement_;
    ListCellTap<CollectionViewCell> tap_;
};

}  // namespace sys
