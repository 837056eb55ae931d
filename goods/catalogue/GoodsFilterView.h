#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/catalogue/GoodsAttributeView.h"
#include "goods/catalogue/GoodsFilterCellDelegate.h"
#include "goods/catalogue/GoodsFilterFooterMoreView.h"
#include "goods/catalogue/GoodsFilterHeaderView.h"
#include "goods/catalogue/GoodsFilterSelectorCell.h"
#include "platform/uikit/CollectionView.h"

namespace sys {
class Button;
class Label;
class RangeSlider;
}  // namespace sys
class BrandModelItem;
class GoodsFilterListModel;
class StyleModelItem;

class GoodsFilterViewDelegate {
public:
    virtual ~GoodsFilterViewDelegate() = default;
    // The user confirmed a filter that matches goods; the filter is the owner's own copy.
    virtual void GoodsFilterSelected(const std::shared_ptr<GoodsFilterListModel>& filter) = 0;
};

// The goods filter panel of one category: the man's height-and-weight switch (while a goddess
// picks for a man), the price range, one style, any number of brands and attribute values,
// with the live number of matching goods. "确定" hands the chosen filter to the delegate.
// Made with sys::View::make (it is its lists' data source and its cells' delegate).
class GoodsFilterView : public sys::View,
                        public sys::CollectionViewDataSource,
                        public sys::CollectionViewDelegateFlowLayout,
                        public GoodsFilterCellDelegate,
                        public GoodsFilterSelectorCellDelegate,
                        public GoodsFilterHeaderViewDelegate,
                        public GoodsFilterFooterMoreViewDelegate,
                        public GoodsAttributeViewDelegate {
public:
    static constexpr std::int64_t kSelectorSection = 0;
    static constexpr std::int64_t kStyleSection = 1;
    static constexpr std::int64_t kBrandSection = 2;
    static constexpr std::int64_t kAttributeSection = 3;
    static constexpr std::int64_t kBrandsFolded = 9;
    static constexpr std::int64_t kMoreBrands = 30;
    static constexpr double kMinPrice = 0;
    static constexpr double kMaxPrice = 2000;
    static constexpr double kPriceStep = 10;
    static constexpr const char* kNoGoodsMessage = "共有0件商品，请重新选择";

    explicit GoodsFilterView(sys::Rect frame);

    // Installs options (or drops them with none) and reloads.
    void setModel(std::shared_ptr<GoodsFilterListModel> model);
    // Resets the choices for new options (a keep-choices reload keeps style, price and
    // attributes).
    void initializeData();
    void requestData();
    // Loads the options of the category with the current choice; `completion` runs after
    // either outcome of the latest load.
    void requestDataWithSuccessBlock(std::function<void()> completion);
    // Asks how many goods match the current choice.
    void refreshResultCount();
    // Grey and disabled while nothing matches or the options failed; pink otherwise.
    void refreshConfirmButton();
    // The current choice as a new filter.
    std::shared_ptr<GoodsFilterListModel> getSelectedResult() const;

    void onClickConfirm();
    void onClickReset();
    void sliderValueChanged();
    void sliderValueChangedDidEnd();

    void GoodesFilterCellSelected(const std::shared_ptr<SelModelItem>& item) override;
    void GoodsFilterSelectorCellSwitchValueChanged(GoodsFilterSelectorCell& cell) override;
    void goodesFilterFoldClickOfSection(std::int64_t section) override;
    void goodsFilterFooterMoreViewClick(GoodsFilterFooterMoreView& footer) override;
    void GoodsAttributeViewSelected(GoodsAttributeView& view) override;

    const std::string& customerID() const { return customerID_; }
    void setCustomerID(std::string id) { customerID_ = std::move(id); }
    const std::string& tid() const { return tid_; }
    void setTid(std::string tid) { tid_ = std::move(tid); }
    void setDelegate(std::weak_ptr<GoodsFilterViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<GoodsFilterListModel>& model() const { return model_; }
    const std::vector<std::shared_ptr<BrandModelItem>>& selBrandArray() const {
        return selBrandArray_;
    }
    const std::shared_ptr<StyleModelItem>& styleItem() const { return styleItem_; }
    const std::optional<std::string>& count() const { return count_; }
    std::int64_t brandsShown() const { return brandsShown_; }
    const std::shared_ptr<sys::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<sys::RangeSlider>& slider() const { return slider_; }
    const std::shared_ptr<GoodsAttributeView>& attributeView() const { return attributeView_; }
    const std::shared_ptr<sys::Label>& priceLabel() const { return priceLabel_; }
    const std::shared_ptr<sys::Label>& resultLabel() const { return resultLabel_; }
    const std::shared_ptr<sys::Button>& confirmButton() const { return confirmButton_; }
    const std::shared_ptr<sys::Button>& resetButton() const { return resetButton_; }

    std::int64_t numberOfSectionsInCollectionView(sys::CollectionView& collectionView) override;
    std::int64_t numberOfItemsInSection(sys::CollectionView& collectionView,
                                        std::int64_t section) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;
    std::shared_ptr<sys::CollectionReusableView> viewForSupplementaryElementOfKind(
        sys::CollectionView& collectionView, const std::string& kind,
        const sys::IndexPath& indexPath) override;
    sys::Size sizeForItemAtIndexPath(sys::CollectionView& collectionView,
                                     sys::CollectionViewFlowLayout& layout,
                                     const sys::IndexPath& indexPath) override;
    sys::EdgeInsets insetForSectionAtIndex(sys::CollectionView& collectionView,
                                           sys::CollectionViewFlowLayout& layout,
                                           std::int64_t section) override;
    double minimumLineSpacingForSectionAtIndex(sys::CollectionView& collectionView,
                                               sys::CollectionViewFlowLayout& layout,
                                               std::int64_t section) override;
    double minimumInteritemSpacingForSectionAtIndex(sys::CollectionView& collectionView,
                                                    sys::CollectionViewFlowLayout& layout,
                                                    std::int64_t section) override;
    sys::Size referenceSizeForHeaderInSection(sys::CollectionView& collectionView,
                                              sys::CollectionViewFlowLayout& layout,
                                              std::int64_t section) override;
    sys::Size referenceSizeForFooterInSection(sys::CollectionView& collectionView,
                                              sys::CollectionViewFlowLayout& layout,
                                              std::int64_t section) override;

protected:
    void afterInit() override;

private:
    void initializeView();
    void resetPriceRange();
    // The style or switch changed: reload the options, keeping style chips and switch rows.
    void keepChoicesReload();
    // The count of a reply, if no later request asked for one.
    void takeCount(const std::string& count);
    std::int64_t brandCount() const;
    std::int64_t shownBrandCount() const;

    std::string customerID_;
    std::string tid_;
    std::weak_ptr<GoodsFilterViewDelegate> delegate_;
    std::shared_ptr<GoodsFilterListModel> model_;
    std::vector<std::shared_ptr<BrandModelItem>> selBrandArray_;
    std::shared_ptr<StyleModelItem> styleItem_;
    bool styleRefresh_ = false;
    std::optional<std::string> count_;
    std::int64_t brandsShown_ = kBrandsFolded;
    // Every options and count request takes the next number; only the latest reply counts.
    std::uint64_t optionsSequence_ = 0;
    std::uint64_t countSequence_ = 0;
    bool optionsFailed_ = false;

    std::shared_ptr<sys::CollectionView> collectionView_;
    std::shared_ptr<sys::RangeSlider> slider_;
    std::shared_ptr<GoodsAttributeView> attributeView_;
    std::shared_ptr<sys::Label> priceLabel_;
    std::shared_ptr<sys::Label> resultLabel_;
    std::shared_ptr<sys::Button> confirmButton_;
    std::shared_ptr<sys::Button> resetButton_;
};
