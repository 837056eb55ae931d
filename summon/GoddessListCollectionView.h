#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/CollectionView.h"
#include "platform/uikit/View.h"
#include "summon/GoddessSelectedCell.h"

class GoddessSelectedModel;

// Told when the man taps a goddess's picture or name (not her tick).
class GoddessListCollectionViewDelegate {
public:
    virtual ~GoddessListCollectionViewDelegate() = default;
    virtual void goddessCellClick(const sys::IndexPath& indexPath) = 0;
};

// The grid of the choice sheet: one cell per slot, a goddess or an empty slot (null). At most
// one goddess is ticked. Made with sys::View::make (it is its grid's data source).
class GoddessListCollectionView : public sys::View,
                                  public sys::CollectionViewDataSource,
                                  public sys::CollectionViewDelegateFlowLayout,
                                  public GoddessSelectedCellDelegate {
public:
    static constexpr const char* kCellIdentifier = "goddessSelectedCell";

    explicit GoddessListCollectionView(sys::Rect frame);

    const std::vector<std::shared_ptr<GoddessSelectedModel>>& goddessArray() const {
        return goddessArray_;
    }
    // Keeps the slots and reloads the grid.
    void setGoddessArray(std::vector<std::shared_ptr<GoddessSelectedModel>> slots);
    void setDelegate(std::weak_ptr<GoddessListCollectionViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<sys::CollectionView>& collectionView() const { return collectionView_; }

    std::int64_t numberOfItemsInSection(sys::CollectionView& collectionView,
                                        std::int64_t section) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;
    sys::Size sizeForItemAtIndexPath(sys::CollectionView& collectionView,
                                     sys::CollectionViewFlowLayout& layout,
                                     const sys::IndexPath& indexPath) override;
    sys::EdgeInsets insetForSectionAtIndex(sys::CollectionView& collectionView,
                                           sys::CollectionViewFlowLayout& layout,
                                           std::int64_t section) override;
    double minimumLineSpacingForSectionAtIndex(sys::CollectionView& collectionView,
                                               sys::CollectionViewFlowLayout& layout,
                                               std::int64_t section) override;
    // A goddess's slot opens her profile, then tells the delegate; an empty slot does nothing.
    void didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                  const sys::IndexPath& indexPath) override;
    // Ticks this goddess and unticks every other.
    void goddessSelectedCellSelectModel(
        const std::shared_ptr<GoddessSelectedModel>& model) override;

protected:
    // Builds the grid (it needs the view as its data source).
    void afterInit() override;

private:
    std::shared_ptr<sys::CollectionView> collectionView_;
    std::vector<std::shared_ptr<GoddessSelectedModel>> goddessArray_;
    std::weak_ptr<GoddessListCollectionViewDelegate> delegate_;
};
