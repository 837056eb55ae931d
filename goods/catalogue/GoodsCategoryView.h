#pragma once

#include <cstdint>
#include <memory>

#include "platform/uikit/CollectionView.h"
#include "platform/uikit/TableView.h"
#include "ui/BaseView.h"

class GoodsCategoryModel;
class GoodsCategory_second;

// Hears the category chosen in the chooser.
class GoodsCategoryViewDelegate {
public:
    virtual ~GoodsCategoryViewDelegate() = default;
    virtual void goodsCategoryViewSelectedItem(
        const std::shared_ptr<GoodsCategory_second>& item) = 0;
};

// The category chooser of the goods lists: a column of first-level icons beside a grid of the
// chosen one's second-level categories. It loads the tree itself when it is made. Made with
// sys::View::make (it is its lists' data source).
class GoodsCategoryView : public BaseView,
                          public sys::TableViewDataSource,
                          public sys::TableViewDelegate,
                          public sys::CollectionViewDataSource,
                          public sys::CollectionViewDelegateFlowLayout {
public:
    static constexpr double kRowHeight = 68;
    static constexpr double kIconSize = 40;
    static constexpr const char* kRowIdentifier = "GoodsCategoryFirstRow";
    static constexpr const char* kCellIdentifier = "GoodsCategoryCell";

    explicit GoodsCategoryView(sys::Rect frame);

    // GET "/api/search/sort_list"; the tree replaces the model, a failure shows its text.
    void requestCatagoryList();
    // Reloads the column and the grid and scrolls the grid to its top.
    void refreshView();
    // Hands the category to the delegate.
    void confirmWithItem(const std::shared_ptr<GoodsCategory_second>& item);

    void setDelegate(std::weak_ptr<GoodsCategoryViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<GoodsCategoryModel>& model() const { return model_; }
    std::int64_t firstSelectedIndex() const { return firstSelectedIndex_; }
    const std::shared_ptr<sys::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<sys::CollectionView>& collectionView() const { return collectionView_; }

    std::int64_t numberOfRowsInSection(sys::TableView& tableView, std::int64_t section) override;
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(sys::TableView& tableView,
                                   const sys::IndexPath& indexPath) override;
    // Another row becomes the chosen one; the chosen row again does nothing.
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

    std::int64_t numberOfItemsInSection(sys::CollectionView& collectionView,
                                        std::int64_t section) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;
    // A category goes to the delegate; a blank filler entry does nothing.
    void didSelectItemAtIndexPath(sys::CollectionView& collectionView,
                                  const sys::IndexPath& indexPath) override;

    // The layout; the data is the category request.
    void initializeView() override;
    void initializeData() override;

protected:
    void afterInit() override;

private:
    // The second-level entries of the chosen first-level category (none when out of range).
    std::size_t entryCount() const;

    std::weak_ptr<GoodsCategoryViewDelegate> delegate_;
    std::shared_ptr<GoodsCategoryModel> model_;
    std::int64_t firstSelectedIndex_ = 0;
    std::shared_ptr<sys::TableView> tableView_;
    std::shared_ptr<sys::CollectionView> collectionView_;
};
