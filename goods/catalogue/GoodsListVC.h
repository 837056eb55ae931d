#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "goods/catalogue/GoodsCategoryView.h"
#include "goods/catalogue/GoodsFilterView.h"
#include "goods/detail/GoodsSelectCell.h"
#include "platform/foundation/Value.h"
#include "ui/TNBaseCollectionViewController.h"

namespace sys {
class Button;
}
class GoodsCategory_second;
class GoodsDisplayView;
class GoodsFilterDisplayView;
class GoodsFilterListModel;
class TitleView;
class UserInfo;

// The paged grid of catalogue goods: the goods of a category (type 0), with the drop-down
// category chooser, the search button and the filter panel, or the goods matching a search
// word (type 1). A tap opens the goods' detail; editors get a long-press menu that moves or
// deletes a goods in the catalogue's order.
class GoodsListVC : public TNBaseCollectionViewController,
                    public GoodsCategoryViewDelegate,
                    public GoodsSelectCellDelegate,
                    public GoodsFilterViewDelegate {
public:
    static constexpr std::int64_t kCategoryList = 0;
    static constexpr std::int64_t kKeywordList = 1;
    static constexpr const char* kCategoryPath = "/api/search/listbysort_new";
    static constexpr const char* kKeywordPath = "/api/search/listbywordprecision";
    static constexpr const char* kWeightPath = "/api/operation/goods";
    static constexpr const char* kAllTitle = "全部";
    static constexpr const char* kHeaderIdentifier = "headerView";
    static constexpr const char* kWeightDone = "请求成功，请等待服务器处理";
    static constexpr double kHeaderHeight = 45;

    GoodsListVC();
    ~GoodsListVC() override;

    std::int64_t type() const { return type_; }
    void setType(std::int64_t type) { type_ = type; }
    const std::string& keyword() const { return keyword_; }
    void setKeyword(std::string keyword) { keyword_ = std::move(keyword); }
    const std::shared_ptr<UserInfo>& boyInfo() const { return boyInfo_; }
    void setBoyInfo(std::shared_ptr<UserInfo> man) { boyInfo_ = std::move(man); }
    const std::shared_ptr<GoodsCategory_second>& selectedItem() const { return selectedItem_; }
    const std::shared_ptr<GoodsFilterListModel>& selFilterModel() const { return selFilterModel_; }
    const std::shared_ptr<GoodsDisplayView>& displayView() const { return displayView_; }
    const std::shared_ptr<GoodsFilterDisplayView>& filterView() const { return filterView_; }
    const std::shared_ptr<TitleView>& titleView() const { return titleView_; }
    const std::shared_ptr<sys::Button>& searchButton() const { return searchButton_; }
    const std::shared_ptr<sys::Button>& filterButton() const { return filterButton_; }

    void viewDidLoad() override;
    // The filter button, the chooser, the tappable title and the filter holder.
    void initializeView() override;
    // The keyword as title, then the first page.
    void initializeData() override;
    void showHeaderView();

    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    // The page request's parameters for the screen's current choice, without "nextpage".
    sys::Dictionary pageParams() const;

    void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) override;
    sys::Size sizeForItemAtIndexPath(sys::CollectionView& collectionView,
                                     sys::CollectionViewFlowLayout& layout,
                                     const sys::IndexPath& indexPath) override;
    std::shared_ptr<sys::CollectionReusableView> viewForSupplementaryElementOfKind(
        sys::CollectionView& collectionView, const std::string& kind,
        const sys::IndexPath& indexPath) override;
    void collectionViewInitWithCell(TNCollectionViewCell& cell,
                                    const sys::IndexPath& indexPath) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;

    void goodsCategoryViewSelectedItem(const std::shared_ptr<GoodsCategory_second>& item) override;
    void GoodsFilterSelected(const std::shared_ptr<GoodsFilterListModel>& filter) override;
    void changeTitle(const std::string& title);
    void onClickFilter();
    void searchButtonClick();

    // The plain list picks nothing.
    void goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) override { (void)goods; }
    bool implementsLongPressed() const override { return true; }
    // Editors (permission 1) get the weight menu.
    void goodsCellLongPressed(const std::shared_ptr<GoodsItem>& goods) override;
    void requestForChangedGoodsWeight(const sys::Dictionary& params);
    void back();

protected:
    // The chooser was shown or hidden.
    void chooserShown(bool shown);
    // A new first page that supersedes a page request on its way: a newer choice wins.
    void reloadForNewChoice();

private:
    std::int64_t type_ = kCategoryList;
    std::string keyword_;
    std::shared_ptr<UserInfo> boyInfo_;
    std::shared_ptr<GoodsCategory_second> selectedItem_;
    std::shared_ptr<GoodsFilterListModel> selFilterModel_;
    std::shared_ptr<GoodsDisplayView> displayView_;
    std::shared_ptr<GoodsFilterDisplayView> filterView_;
    std::shared_ptr<TitleView> titleView_;
    std::shared_ptr<sys::Button> searchButton_;
    std::shared_ptr<sys::Button> filterButton_;
    bool showHeader_ = false;
};
