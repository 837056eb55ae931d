#pragma once

#include <memory>
#include <string>
#include <vector>

#include "feeds/CircleTagsView.h"
#include "feeds/OmnibusCell.h"
#include "ui/TNBaseTableViewController.h"

class CommonModelItem;
class FormTextCollectionView;
class GoodsShoppingCart;
class TitleView;

// The omnibus list, from which a goddess hands a chosen omnibus to `cart`. Omnibus collections
// are filtered by tag words: a category from the panel under the title replaces them, a tag
// tapped on a row is added, a tag tapped in the search bar is removed; every change reloads
// from the first page, superseding a page still on its way.
class OmnibusListVC : public TNBaseTableViewController,
                      public OmnibusCellDelegate,
                      public CircleTagsViewDelegate {
public:
    static constexpr const char* kTitle = "精选集列表";
    static constexpr const char* kPath = "/api/home/chosen_list";
    static constexpr const char* kCategoryPath = "/api/home/nv_chosen_kind";
    static constexpr double kSearchBarHeight = 30;

    const std::shared_ptr<GoodsShoppingCart>& cart() const { return cart_; }
    void setCart(std::shared_ptr<GoodsShoppingCart> cart) { cart_ = std::move(cart); }
    const std::shared_ptr<TitleView>& titleView() const { return titleView_; }
    const std::shared_ptr<FormTextCollectionView>& categoryView() const { return categoryView_; }
    const std::shared_ptr<CommonModelItem>& selItem() const { return selItem_; }
    const std::vector<std::shared_ptr<CommonModelItem>>& categoryArray() const {
        return categoryArray_;
    }
    const std::vector<std::string>& searchArray() const { return searchArray_; }
    const std::shared_ptr<CircleTagsView>& searchTagsView() const { return searchTagsView_; }

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    void createSearchView();
    void createCategoryView();
    void createTitleView();
    void requestOmnibusCategory();
    void refreshView();
    void addTagsToSearchArray(const std::string& tag);
    void removeTagsToSearchArray(const std::string& tag);
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void tableViewInitWithCell(TNTableViewCell& cell, const sys::IndexPath& indexPath) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;

    void OmnibusSelectAdvice(OmnibusCell& cell) override;
    void omnibusCellSelectTag(const std::string& tag) override;
    // A tag of the search bar.
    void CircleTagsViewSelectedTag(const std::string& tag) override;

private:
    // The search bar shows the chosen tags and the list starts over from its top.
    void searchChanged();

    std::shared_ptr<GoodsShoppingCart> cart_;
    std::shared_ptr<TitleView> titleView_;
    std::shared_ptr<FormTextCollectionView> categoryView_;
    std::shared_ptr<CommonModelItem> selItem_;
    std::vector<std::shared_ptr<CommonModelItem>> categoryArray_;
    std::vector<std::string> searchArray_;
    std::shared_ptr<CircleTagsView> searchTagsView_;
};
