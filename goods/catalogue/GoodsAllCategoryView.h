#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/CollectionView.h"
#include "ui/BaseView.h"

namespace sys {
class GestureRecognizer;
class SegmentedControl;
}  // namespace sys
class GoodsCategory_first;
class GoodsCategory_second;

// Receives the category the user picked.
class GoodsAllCategoryViewDelegate {
public:
    virtual ~GoodsAllCategoryViewDelegate() = default;
    virtual void goodsAllCategoryViewSelectedItem(
        const std::shared_ptr<GoodsCategory_second>& item) = 0;
};

// The all-categories picker: one scrolling grid of four columns, first the hot categories with
// a "更多" band under them, then a row of tabs (one per first-level category) over the grid of
// the open tab's categories. Its host supplies the data and hears the pick. Made with
// sys::View::make (it is its grid's data source).
class GoodsAllCategoryView : public BaseView,
                             public sys::CollectionViewDataSource,
                             public sys::CollectionViewDelegateFlowLayout {
public:
    static constexpr double kTabHeight = 30;

    explicit GoodsAllCategoryView(sys::Rect frame);

    // Keeps the three; a non-empty tree opens its first tab; then refreshView.
    void refreshViewWithHotArray(std::vector<std::shared_ptr<GoodsCategory_second>> hotArray,
                                 std::vector<std::shared_ptr<GoodsCategory_first>> categoryArray,
                                 std::string selectedID);
    // Builds the tab row the first time there is a tree, and reloads the grid.
    void refreshView();
    // Scrolls, animated, one picker height down: to the tab row.
    void scrollToMoreCategory();
    // The "更多" band's tap.
    void scrollToBottom(sys::GestureRecognizer& recognizer);

    void setDelegate(std::weak_ptr<GoodsAllCategoryViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    bool isShowSelStatus() const { return isShowSelStatus_; }
    void setIsShowSelStatus(bool show) { isShowSelStatus_ = show; }
    const std::string& selTid() const { return selTid_; }
    const std::vector<std::shared_ptr<GoodsCategory_second>>& hotArray() const { return hotArray_; }
    const std::vector<std::shared_ptr<GoodsCategory_first>>& clothingArray() const {
        return clothingArray_;
    }
    const std::shared_ptr<GoodsCategory_first>& selFirst() const { return selFirst_; }
    const std::shared_ptr<sys::SegmentedControl>& segmentControl() const { return segmentControl_; }
    const std::shared_ptr<sys::CollectionView>& collectionView() const { return collectionView_; }

    std::int64_t numberOfSectionsInCollectionView(sys::CollectionView& collectionView) override;
    std::int64_t numberOfItemsInSection(sys::CollectionView& collectionView,
                                        std::int64_t section) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;
    std::shared_ptr<sys::CollectionReusableView> viewForSupplementaryElementOfKind(
        sys::CollectionView& collectionView, const std::string& kind,
        const sys::IndexPath& indexPath) override;
    sys::Size referenceSizeForHeaderInSection(sys::CollectionView& collectionView,
                                              sys::CollectionViewFlowLayout& layout,
                                              std::int64_t section) override;
    sys::Size referenceSizeForFooterInSection(sys::CollectionView& collectionView,
                                              sys::CollectionViewFlowLayout& layout,
                                              std::int64_t section) override;
    // A category with a tid becomes the chosen one and goes to the delegate.
    void didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                  const sys::IndexPath& indexPath) override;

protected:
    // Lays the picker out (it needs the view as its grid's data source).
    void afterInit() override;

private:
    void setupView();
    void segmentChanged(std::int64_t index);
    // The entry shown at the index path; null beyond the data.
    std::shared_ptr<GoodsCategory_second> entryAt(const sys::IndexPath& indexPath) const;

    std::weak_ptr<GoodsAllCategoryViewDelegate> delegate_;
    bool isShowSelStatus_ = false;
    std::vector<std::shared_ptr<GoodsCategory_second>> hotArray_;
    std::vector<std::shared_ptr<GoodsCategory_first>> clothingArray_;
    std::string selTid_;
    std::shared_ptr<GoodsCategory_first> selFirst_;
    std::shared_ptr<sys::SegmentedControl> segmentControl_;
    std::shared_ptr<sys::CollectionView> collectionView_;
};
