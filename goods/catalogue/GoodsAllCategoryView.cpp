/*
 * Drives a two-section grid from two lists, with one chosen tid shared between the sections. Data
 * enters through refreshViewWithHotArray, which stores it and reloads; the grid then calls back
 * for counts, sizes, cells and bands, and these answer from hotArray_ and selFirst_. A tab change
 * swaps selFirst_ and reloads, while a tap on a cell changes selTid_, tells the delegate and
 * reloads so that the marks follow. The grid is built in afterInit, which has to run before data
 * is supplied, because refreshing uses collectionView_ without a check.
 */
#include "goods/catalogue/GoodsAllCategoryView.h"

#include <algorithm>

#include "goods/catalogue/GoodsCategoryCell.h"
#include "goods/catalogue/GoodsCategoryFooterView.h"
#include "goods/catalogue/GoodsCategoryHeaderView.h"
#include "goods/catalogue/GoodsCategory_first.h"
#include "goods/catalogue/GoodsCategory_second.h"
#include "platform/uikit/CollectionViewLayoutAttributes.h"
#include "platform/uikit/SegmentedControl.h"
#include "platform/uikit/TapGestureRecognizer.h"

namespace {

constexpr const char* kCellIdentifier = "GoodsCategoryCell";
constexpr const char* kHeaderIdentifier = "GoodsCategoryHeaderView";
constexpr const char* kFooterIdentifier = "GoodsCategoryFooterView";
// The hot categories come first in the grid. The data methods compare with this index and treat
// any other section as the open tab's.
constexpr std::int64_t kHotSection = 0;
constexpr std::int64_t kTreeSection = 1;
const sys::Color kLineGrey = sys::Color::rgb255(213, 213, 213);

}  // namespace

GoodsAllCategoryView::GoodsAllCategoryView(sys::Rect frame) : BaseView(frame) {}

// The layout waits for this hook because setupView needs a shared pointer to the view, and none
// exists while the constructor runs.
void GoodsAllCategoryView::afterInit() {
    BaseView::afterInit();
    setupView();
}

void GoodsAllCategoryView::setupView() {
    // The bounds are read once here, so the column width and the grid's frame come from the size
    // the view has at set-up.
    const sys::Rect area = bounds();
    auto line = std::make_shared<sys::View>(sys::Rect{0, 0, area.width(), 0.5});
    line->setBackgroundColor(kLineGrey);
    addSubview(line);

    auto layout = std::make_shared<sys::CollectionViewFlowLayout>();
    // A quarter of the picker's width gives four columns only because the insets and the spacing
    // between items are zero: at 320 points the items are 80 wide. The height comes from the cell
    // class, and the footer's height calculation relies on the same value.
    layout->setItemSize({area.width() / 4, GoodsCategoryCell::cellSize().height});
    layout->setSectionInset({0, 0, 0, 0});
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    // The grid starts half a point down so that the grey line above it stays visible.
    collectionView_ = sys::View::make<sys::CollectionView>(
        sys::Rect{0, 0.5, area.width(), area.height()}, layout);
    collectionView_->setBackgroundColor(sys::Color::whiteColor());
    collectionView_->setShowsVerticalScrollIndicator(false);
    // The three identifiers have to be registered before the first reload, since the callbacks
    // below dequeue by them.
    collectionView_->registerClass<GoodsCategoryCell>(kCellIdentifier);
    collectionView_->registerClassForSupplementaryViewOfKind<GoodsCategoryHeaderView>(
        sys::CollectionElementKindSectionHeader, kHeaderIdentifier);
    collectionView_->registerClassForSupplementaryViewOfKind<GoodsCategoryFooterView>(
        sys::CollectionElementKindSectionFooter, kFooterIdentifier);
    const auto self = sys::sharedFrom(this);
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
    addSubview(collectionView_);
}

// The arguments are taken by value and moved in, so a caller may pass this view's own
// clothingArray() back: the parameter is a copy by the time the member is overwritten.
void GoodsAllCategoryView::refreshViewWithHotArray(
    std::vector<std::shared_ptr<GoodsCategory_second>> hotArray,
    std::vector<std::shared_ptr<GoodsCategory_first>> categoryArray, std::string selectedID) {
    hotArray_ = std::move(hotArray);
    clothingArray_ = std::move(categoryArray);
    selTid_ = std::move(selectedID);
    // The check guards front(), which is undefined on an empty vector. With an empty tree
    // selFirst_ keeps its earlier value.
    if (!clothingArray_.empty()) selFirst_ = clothingArray_.front();
    refreshView();
}

void GoodsAllCategoryView::refreshView() {
    // The control is created at most once, so later refreshes keep it together with its selected
    // segment and its handler. Until a tree arrives there is no control, and the header is
    // returned without tabs.
    if (!segmentControl_ && !clothingArray_.empty()) {
        std::vector<std::string> titles;
        for (const auto& first : clothingArray_) titles.push_back(first->name());
        segmentControl_ = std::make_shared<sys::SegmentedControl>(std::move(titles));
        segmentControl_->setFrame({0, 0, bounds().width(), kTabHeight});
        segmentControl_->setBackgroundColor(sys::Color::black());
        // The toolkit draws the chosen segment in the tint: black under its white title.
        segmentControl_->setTintColor(sys::Color::black());
        segmentControl_->setTitleTextAttributes(sys::Font::system(14), sys::Color::white(0.6));
        segmentControl_->setTitleTextAttributes(sys::Font::system(14), sys::Color::whiteColor(),
                                                sys::ControlState::Selected);
        segmentControl_->setSelectedSegmentIndex(0);
        // The view owns the control and the control owns this handler, so a shared pointer in the
        // capture would form a cycle that keeps both alive. The weak one is locked on each event.
        const std::weak_ptr<sys::View> weakSelf = weak_from_this();
        segmentControl_->addAction(
            sys::ControlEvent::ValueChanged, [weakSelf](sys::Control& control) {
                const auto self = std::static_pointer_cast<GoodsAllCategoryView>(weakSelf.lock());
                const auto& tabs = static_cast<sys::SegmentedControl&>(control);
                if (self) self->segmentChanged(tabs.selectedSegmentIndex());
            });
    }
    collectionView_->reloadData();
}

void GoodsAllCategoryView::segmentChanged(std::int64_t index) {
    // The index comes from the control, so it is checked against the current tree. The negative
    // test must come first: cast to an unsigned type, -1 would turn into a huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= clothingArray_.size()) return;
    selFirst_ = clothingArray_[static_cast<std::size_t>(index)];
    scrollToMoreCategory();
    refreshView();
}

void GoodsAllCategoryView::scrollToMoreCategory() {
    // The hot section is one picker height tall when its entries fill three rows (nine to twelve
    // of them), because the footer takes up the rest. That offset then puts the tab row at the
    // top.
    collectionView_->setContentOffset({0, collectionView_->bounds().height()}, true);
}

void GoodsAllCategoryView::scrollToBottom(sys::GestureRecognizer& recognizer) {
    // A recogniser can report several states during one gesture; acting on Ended alone gives one
    // scroll per tap.
    if (recognizer.state() == sys::GestureRecognizerState::Ended) scrollToMoreCategory();
}

// Cells and selection both look entries up here, so a tapped position resolves to the entry drawn
// there. Callers must handle null, which also comes back for the second section while no tab is
// open.
std::shared_ptr<GoodsCategory_second> GoodsAllCategoryView::entryAt(
    const sys::IndexPath& indexPath) const {
    const auto index = static_cast<std::size_t>(indexPath.item());
    if (indexPath.section == kHotSection) {
        return index < hotArray_.size() ? hotArray_[index] : nullptr;
    }
    if (!selFirst_) return nullptr;
    const auto& entries = selFirst_->categoryArray();
    return index < entries.size() ? entries[index] : nullptr;
}

std::int64_t GoodsAllCategoryView::numberOfSectionsInCollectionView(
    sys::CollectionView& collectionView) {
    (void)collectionView;
    // Both sections exist even when their lists are empty, so the tab row keeps its place above
    // the second.
    return 2;
}

std::int64_t GoodsAllCategoryView::numberOfItemsInSection(sys::CollectionView& collectionView,
                                                          std::int64_t section) {
    (void)collectionView;
    if (section == kHotSection) return static_cast<std::int64_t>(hotArray_.size());
    return selFirst_ ? static_cast<std::int64_t>(selFirst_->categoryArray().size()) : 0;
}

std::shared_ptr<sys::CollectionViewCell> GoodsAllCategoryView::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<GoodsCategoryCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    if (!cell) return nullptr;
    // The flag goes in before cellIsSelected, which reads it to decide whether the mark may show.
    cell->setIsShowSelStatus(isShowSelStatus_);
    if (const auto entry = entryAt(indexPath)) {
        // The item is set before the mark, because the cell's onReloadData hides the mark again.
        cell->setModelItem(entry);
        // No choice ("") marks nothing, blank filler entries included.
        cell->cellIsSelected(!selTid_.empty() && selTid_ == entry->tid());
    }
    return cell;
}

std::shared_ptr<sys::CollectionReusableView>
GoodsAllCategoryView::viewForSupplementaryElementOfKind(sys::CollectionView& collectionView,
                                                        const std::string& kind,
                                                        const sys::IndexPath& indexPath) {
    if (kind == sys::CollectionElementKindSectionHeader) {
        auto header = collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier,
                                                                            indexPath);
        // There is a single tab control, so whichever header is dequeued receives that same
        // instance and the selected tab survives a reload.
        if (header && segmentControl_) header->addSubview(segmentControl_);
        return header;
    }
    auto footer =
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, kFooterIdentifier, indexPath);
    // A reused band keeps the recogniser it got the first time.
    if (footer && footer->gestureRecognizers().empty()) {
        const std::weak_ptr<sys::View> weakSelf = weak_from_this();
        auto tap = std::make_shared<sys::TapGestureRecognizer>();
        tap->addTarget(weakSelf, [weakSelf](sys::GestureRecognizer& recognizer) {
            if (const auto self = std::static_pointer_cast<GoodsAllCategoryView>(weakSelf.lock())) {
                self->scrollToBottom(recognizer);
            }
        });
        footer->addGestureRecognizer(tap);
    }
    return footer;
}

sys::Size GoodsAllCategoryView::referenceSizeForHeaderInSection(
    sys::CollectionView& collectionView, sys::CollectionViewFlowLayout& layout,
    std::int64_t section) {
    (void)layout;
    // The hot section has no tabs, and a zero size leaves no room for a header there.
    if (section == kHotSection) return {0, 0};
    return {collectionView.bounds().width(), kTabHeight};
}

sys::Size GoodsAllCategoryView::referenceSizeForFooterInSection(
    sys::CollectionView& collectionView, sys::CollectionViewFlowLayout& layout,
    std::int64_t section) {
    (void)layout;
    if (section == kTreeSection) return {0, 0};
    // The band fills the first picker height under three rows of hot categories; a picker
    // lower than three rows gets no band.
    const double band = collectionView.bounds().height() - 3 * GoodsCategoryCell::cellSize().height;
    return {collectionView.bounds().width(), std::max(0.0, band)};
}

void GoodsAllCategoryView::didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                                    const sys::IndexPath& indexPath) {
    (void)collectionView;
    const auto entry = entryAt(indexPath);
    // Blank filler entries have an empty tid; tapping one keeps the current choice and does not
    // reach the delegate.
    if (entry && !entry->tid().empty()) {
        // The choice is stored before the delegate is called, so a host that reads selTid() in its
        // callback sees the new value. The local shared pointer keeps the entry alive even if that
        // callback replaces the arrays.
        selTid_ = entry->tid();
        if (const auto delegate = delegate_.lock())
            delegate->goodsAllCategoryViewSelectedItem(entry);
    }
    // The same tid can appear in both sections, so the whole grid is reloaded to move the marks,
    // not just the tapped cell.
    collectionView_->reloadData();
}
