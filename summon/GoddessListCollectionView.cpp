/*
 * Shows a list of slots as a grid of cells and turns taps into actions. setGoddessArray stores the
 * slots and reloads, and the grid then asks this view for the count, the cells and the measures. A
 * tap on a filled slot pushes a profile and informs the delegate, while a tap on a cell's tick
 * arrives through the cell's own delegate call and moves the selection. The tick is kept in the
 * shared models, so whoever holds the same models sees it too.
 */
#include "summon/GoddessListCollectionView.h"

#include "homes/GoddessProfileVC.h"
#include "platform/uikit/NavigationController.h"
#include "summon/GoddessSelectedModel.h"
#include "summon/RootNavigation.h"

GoddessListCollectionView::GoddessListCollectionView(sys::Rect frame) : sys::View(frame) {}

// The grid is built here and not in the constructor because sharedFrom needs a shared pointer that
// already owns the view, which does not exist while the constructor runs.
void GoddessListCollectionView::afterInit() {
    sys::View::afterInit();
    auto layout = std::make_shared<sys::CollectionViewFlowLayout>();
    collectionView_ = sys::View::make<sys::CollectionView>(bounds(), layout);
    collectionView_->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin |
                                         sys::AutoresizingFlexibleBottomMargin);
    collectionView_->setBackgroundColor(sys::Color::clear());
    collectionView_->setShowsVerticalScrollIndicator(false);
    // Registers the builder under kNibName first, so that the name handed to the grid on the next
    // line has something behind it when cells are dequeued.
    GoddessSelectedCell::registerNib();
    collectionView_->registerNib(GoddessSelectedCell::kNibName, kCellIdentifier);
    const auto self = sys::sharedFrom(this);
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
    addSubview(collectionView_);
}

void GoddessListCollectionView::setGoddessArray(
    std::vector<std::shared_ptr<GoddessSelectedModel>> slots) {
    // Stored before the reload, because the reload makes the grid read the count and the cells
    // from this array.
    goddessArray_ = std::move(slots);
    collectionView_->reloadData();
}

std::int64_t GoddessListCollectionView::numberOfItemsInSection(sys::CollectionView& collectionView,
                                                               std::int64_t section) {
    (void)collectionView, (void)section;
    return static_cast<std::int64_t>(goddessArray_.size());
}

std::shared_ptr<sys::CollectionViewCell> GoddessListCollectionView::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<GoddessSelectedCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    if (!cell) return nullptr;
    // Set on each dequeue, since the cell may be new or reused and its tick reports through this
    // delegate.
    cell->setDelegate(
        std::dynamic_pointer_cast<GoddessSelectedCellDelegate>(sys::sharedFrom(this)));
    const auto index = static_cast<std::size_t>(indexPath.item());
    // A null slot and an index past the end both give the cell null, which it draws as a waiting
    // slot. With six slots, item 5 is the last one read from the array.
    cell->setValueForCell(index < goddessArray_.size() ? goddessArray_[index] : nullptr);
    return cell;
}

sys::Size GoddessListCollectionView::sizeForItemAtIndexPath(sys::CollectionView& collectionView,
                                                            sys::CollectionViewFlowLayout& layout,
                                                            const sys::IndexPath& indexPath) {
    (void)collectionView, (void)layout, (void)indexPath;
    return GoddessSelectedCell::cellSize();
}

sys::EdgeInsets GoddessListCollectionView::insetForSectionAtIndex(
    sys::CollectionView& collectionView, sys::CollectionViewFlowLayout& layout,
    std::int64_t section) {
    (void)collectionView, (void)layout, (void)section;
    // The two tens are the margins at the left and right; the rows get no extra space above or
    // below.
    return {0, 10, 0, 10};
}

double GoddessListCollectionView::minimumLineSpacingForSectionAtIndex(
    sys::CollectionView& collectionView, sys::CollectionViewFlowLayout& layout,
    std::int64_t section) {
    (void)collectionView, (void)layout, (void)section;
    // Rows touch, so the grid's height is just the number of rows times the cell height.
    return 0;
}

void GoddessListCollectionView::didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                                         const sys::IndexPath& indexPath) {
    (void)collectionView;
    const auto index = static_cast<std::size_t>(indexPath.item());
    // Leaves before the profile is made, so an empty slot neither navigates nor reaches the
    // delegate.
    if (index >= goddessArray_.size() || !goddessArray_[index]) return;
    auto profile = sys::ViewController::make<GoddessProfileVC>();
    profile->setUid(goddessArray_[index]->userID());
    if (const auto navigator = appRootNavigator()) {
        navigator->pushViewController(profile, true);
    }
    // Told after the push and also when there is no root navigator. The delegate is held weakly,
    // so a listener that has gone is skipped.
    if (const auto listener = delegate_.lock()) listener->goddessCellClick(indexPath);
}

void GoddessListCollectionView::goddessSelectedCellSelectModel(
    const std::shared_ptr<GoddessSelectedModel>& model) {
    // Clears every slot before ticking the new one, which keeps at most one tick without searching
    // for the old one. If 2001 was ticked and 2002 is chosen, both end the loop unticked and then
    // 2002 alone is set; the reverse order would wipe out the new tick.
    for (const auto& goddess : goddessArray_) {
        if (goddess) goddess->setIsSelected(false);
    }
    if (model) model->setIsSelected(true);
    // The goddess who lost her tick may sit in another cell, so the whole grid is redrawn and not
    // just the tapped cell.
    collectionView_->reloadData();
}
