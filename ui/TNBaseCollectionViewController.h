#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/CollectionView.h"
#include "ui/EGORefreshTableHeaderView.h"
#include "ui/TNBaseViewController.h"
#include "ui/TNListModel.h"
#include "ui/TNListPageLoader.h"

class TNCollectionViewCell;

// Base of the paged list screens that show a grid: the twin of TNBaseTableViewController on a
// collection view with a flow layout. The cell class (named before the view loads) is
// registered by name; the model is created by setModelName; the layout is handed to a hook
// before the collection view exists; instead of a load-more row the load-more footer sits
// below the grid while more pages exist.
class TNBaseCollectionViewController : public TNBaseViewController,
                                       public TNListPageLoader,
                                       public sys::CollectionViewDataSource,
                                       public sys::CollectionViewDelegateFlowLayout {
public:
    TNBaseCollectionViewController() = default;
    ~TNBaseCollectionViewController() override;

    // The flow layout (through the hook), then the collection view over the whole view: it
    // always bounces vertically, has no indicators, is clear, resizes with the view and has
    // this screen as data source and delegate; the cell class is registered under its name.
    void viewDidLoad() override;
    // Sets the item size, spacings, insets and scroll direction; the base does nothing.
    virtual void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) {
        (void)layout;
    }

    const std::shared_ptr<sys::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<TNListModel>& collectionViewModel() const { return model_; }
    // The grid cell class, also the reuse identifier. Set it before the view loads.
    const std::string& cellName() const { return cellName_; }
    void setCellName(std::string name) { cellName_ = std::move(name); }
    // Stores the name and creates the list model of that class (an empty TNListModel for a
    // name that is no list model), replacing any earlier one.
    const std::string& modelName() const { return modelName_; }
    void setModelName(std::string name);

    bool supportPullDown() const { return refreshHeader_ != nullptr; }
    // On: a refresh header above the content (made when there is none). Off: it is destroyed.
    void setSupportPullDown(bool on);
    bool supportPullUp() const { return supportPullUp_; }
    // The footer follows in reloadData().
    void setSupportPullUp(bool on) { supportPullUp_ = on; }
    const std::shared_ptr<EGORefreshTableHeaderView>& refreshHeaderView() const {
        return refreshHeader_;
    }

    // The footer installed while pull-up is on and more pages exist, removed otherwise; then
    // the grid reloads. Subclasses call it after changing the list themselves.
    void reloadData();

    // A back-button action for subclasses: pops the top screen, animated.
    void back();

    // Called for every cell once it has its item.
    virtual void collectionViewInitWithCell(TNCollectionViewCell& cell,
                                            const sys::IndexPath& indexPath) {
        (void)cell, (void)indexPath;
    }

    std::int64_t numberOfItemsInSection(sys::CollectionView& collectionView,
                                        std::int64_t section) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                  const sys::IndexPath& indexPath) override;

protected:
    std::shared_ptr<TNListModel> pageListModel() const override { return model_; }
    std::shared_ptr<EGORefreshTableHeaderView> pageRefreshHeader() const override {
        return refreshHeader_;
    }
    void pageLoadingDidEnd() override;
    void pageRequestDidStart(std::int64_t type) override;
    void reloadPage() override;

private:
    // The load-more footer while more pages exist.
    void updateFooter();

    std::shared_ptr<sys::CollectionViewFlowLayout> layout_;
    std::shared_ptr<sys::CollectionView> collectionView_;
    std::shared_ptr<EGORefreshTableHeaderView> refreshHeader_;
    std::shared_ptr<TNListModel> model_ = std::make_shared<TNListModel>();
    bool supportPullUp_ = false;
    // The kind of page asked for last (a refresh or the next page).
    std::int64_t pageAsked_ = 0;
    std::string cellName_;
    std::string modelName_;
    // The cell class registered when the view loaded; "" for none.
    std::string registeredCellName_;
};
