/*
 * Runs a paged grid: it builds the collection view, feeds it cells from the list model and asks
 * for further pages. A next page is requested either by the footer's callback or while the
 * second-to-last cell is being built. The page loader's hooks then take over: the kind of request
 * is noted when it starts, and reloadPage() uses that to choose between inserting the new items
 * and reloading everything. The grid exists only after viewDidLoad(), so the reload and
 * end-of-loading methods return early without it.
 */
#include "ui/TNBaseCollectionViewController.h"

#include "platform/uikit/NavigationController.h"
#include "platform/uikit/RefreshFooter.h"
#include "ui/TNCollectionViewCell.h"
#include "ui/TNListModel.h"

namespace {

constexpr std::int64_t kCollectionNextPage = 1;

}  // namespace

TNBaseCollectionViewController::~TNBaseCollectionViewController() = default;

void TNBaseCollectionViewController::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    const sys::ViewPtr root = view();
    layout_ = std::make_shared<sys::CollectionViewFlowLayout>();
    TNBaseCollectionViewControllerModifyLayout(*layout_);
    collectionView_ = sys::View::make<sys::CollectionView>(root->bounds(), layout_);
    // Without a name nothing is registered and registeredCellName_ stays empty, which later makes
    // cellForItemAtIndexPath() fall back to plain cells.
    if (!cellName_.empty()) {
        collectionView_->registerClassNamed(cellName_, cellName_);
        registeredCellName_ = cellName_;
    }
    collectionView_->setAlwaysBounceVertical(true);
    collectionView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                         sys::AutoresizingFlexibleHeight);
    collectionView_->setBackgroundColor(sys::Color::clear());
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setShowsHorizontalScrollIndicator(false);
    const auto self = sys::sharedFrom(this);
    collectionView_->setDelegate(self);
    collectionView_->setDataSource(self);
    root->addSubview(collectionView_);
}

void TNBaseCollectionViewController::setModelName(std::string name) {
    modelName_ = std::move(name);
    // Only the model is exchanged. A grid already on screen still shows the old items until
    // reloadData() is called.
    model_ = TNListModel::createNamed(modelName_);
}

void TNBaseCollectionViewController::setSupportPullDown(bool on) {
    // Asking for the view makes it load if it has not yet, since the code below needs
    // collectionView_.
    view();
    if (on) {
        if (refreshHeader_) return;
        const sys::Rect grid = collectionView_->frame();
        // The header is as tall as the grid and placed at minus that height, so it ends exactly
        // where the content begins: for a grid of 320 by 568 its frame is {0, -568, 320, 568}.
        refreshHeader_ = sys::View::make<EGORefreshTableHeaderView>(
            sys::Rect{0, -grid.height(), grid.width(), grid.height()});
        refreshHeader_->setDelegate(sys::sharedFrom(this));
        collectionView_->addSubview(refreshHeader_);
    } else if (refreshHeader_) {
        // refreshHeaderView() hands out shared pointers, so the header may outlive this screen's
        // hold on it; clearing the delegate cuts it off from the screen.
        refreshHeader_->setDelegate({});
        refreshHeader_->removeFromSuperview();
        refreshHeader_.reset();
    }
}

void TNBaseCollectionViewController::reloadData() {
    if (!collectionView_) return;
    updateFooter();
    collectionView_->reloadData();
}

void TNBaseCollectionViewController::back() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void TNBaseCollectionViewController::updateFooter() {
    if (supportPullUp_ && model_->hasMoreData()) {
        // The footer belongs to the grid, which this screen owns. A strong reference in its
        // callback would close a cycle and keep the screen alive.
        const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
        sys::RefreshFooter::install(*collectionView_, [weakSelf, this] {
            if (weakSelf.lock()) requestData(kCollectionNextPage);
        });
    } else {
        sys::RefreshFooter::remove(*collectionView_);
    }
}

void TNBaseCollectionViewController::pageRequestDidStart(std::int64_t type) {
    pageAsked_ = type;
}

// A next page only adds items after those shown: they go in without rebuilding the cells on
// screen, so a finger resting on one of them keeps its tap.
void TNBaseCollectionViewController::reloadPage() {
    // The paths built below all lie in section 0, so inserting works only when both the grid and
    // the model have exactly one section.
    if (!collectionView_ || pageAsked_ != kCollectionNextPage || model_->numOfSections() != 1 ||
        collectionView_->numberOfSections() != 1) {
        reloadData();
        return;
    }
    const std::int64_t shown = collectionView_->numberOfItemsInSection(0);
    const std::int64_t now = model_->numOfRowsInSection(0);
    // Fewer items than shown cannot be the result of appending, so the grid is rebuilt.
    if (now < shown) {
        reloadData();
        return;
    }
    // This path skips reloadData(), so the footer has to be brought up to date here; after the
    // last page it goes away.
    updateFooter();
    std::vector<sys::IndexPath> added;
    // With 20 items shown and 24 in the model, the paths are {0, 20} to {0, 23}.
    for (std::int64_t item = shown; item < now; ++item) added.push_back({0, item});
    if (!added.empty()) collectionView_->insertItemsAtIndexPaths(added);
}

void TNBaseCollectionViewController::pageLoadingDidEnd() {
    if (!collectionView_) return;
    if (refreshHeader_) {
        refreshHeader_->egoRefreshScrollViewDataSourceDidFinishedLoading(collectionView_.get());
    }
    // The footer may already be gone if the page just loaded was the last one.
    if (auto footer = sys::RefreshFooter::installedOn(*collectionView_)) footer->endRefreshing();
}

std::int64_t TNBaseCollectionViewController::numberOfItemsInSection(
    sys::CollectionView& collectionView, std::int64_t section) {
    (void)collectionView;
    return model_->numOfRowsInSection(section);
}

std::shared_ptr<sys::CollectionViewCell> TNBaseCollectionViewController::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    // A cell class named after the view loaded was never registered: its items stay blank.
    std::shared_ptr<TNCollectionViewCell> cell;
    if (!registeredCellName_.empty() && registeredCellName_ == cellName_) {
        cell = std::dynamic_pointer_cast<TNCollectionViewCell>(
            collectionView.dequeueReusableCellWithReuseIdentifier(cellName_, indexPath));
    }
    if (!cell) cell = sys::View::make<TNCollectionViewCell>();

    // With 20 items this matches row 18, as 20 == 18 + 2. A section with a single item never
    // matches, which leaves the request to the footer. isLoading() keeps a cell that is built
    // again from asking twice.
    if (numberOfItemsInSection(collectionView, indexPath.section) == indexPath.row + 2 &&
        model_->hasMoreData() && !isLoading() && supportPullUp_) {
        requestData(kCollectionNextPage);
    }
    cell->setModelItem(model_->itemForIndexPath(indexPath.section, indexPath.row));
    collectionViewInitWithCell(*cell, indexPath);
    return cell;
}

void TNBaseCollectionViewController::didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                                              const sys::IndexPath& indexPath) {
    (void)collectionView;
    // A path without an item is ignored, so the selection hook always receives a non-null one.
    if (auto item = model_->itemForIndexPath(indexPath.section, indexPath.row)) {
        TNBaseTableViewControllerItemSelected(item, indexPath);
    }
}
