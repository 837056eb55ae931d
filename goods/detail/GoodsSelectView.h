#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "goods/detail/GoodsSelectCell.h"
#include "platform/uikit/CollectionView.h"
#include "ui/QYAnimationView.h"

namespace sys {
class Button;
class CollectionViewFlowLayout;
}  // namespace sys
class GoodsItem;
class ShareModel;
class ShareView;

// The owner of the liked-goods panel: hears every tick change and the goddess button.
class GoodsSelectViewDelegate {
public:
    virtual ~GoodsSelectViewDelegate() = default;
    // The goods' tick was just flipped.
    virtual void goodsSelected(const std::shared_ptr<GoodsItem>& goods) = 0;
    // "求女神建议" was pressed.
    virtual void goddessAdviceSelected() = 0;
    // Whether the owner answers GoodsSelectViewIsShowFriendAdvice at all.
    virtual bool implementsIsShowFriendAdvice() const { return false; }
    // NO takes the friends button away.
    virtual bool GoodsSelectViewIsShowFriendAdvice() { return true; }
};

// The panel in which a man looks over the goods he liked, unticks or ticks them again and asks
// for advice on the ticked ones: from friends through a shared page the service builds, or from
// a goddess through the owner. It keeps no cart: it flips isSel on the very goods it was given.
class GoodsSelectView : public QYAnimationView,
                        public GoodsSelectCellDelegate,
                        public sys::CollectionViewDataSource,
                        public sys::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kSharePath = "api/config/share_convert";
    static constexpr const char* kNothingTicked = "至少喜欢一件衣服才能求建议哦";
    static constexpr double kSheetHeight = 400;
    static constexpr double kButtonHeight = 35;

    GoodsSelectView(sys::Rect frame, std::vector<std::shared_ptr<GoodsItem>> dataArray);

    std::shared_ptr<GoodsSelectViewDelegate> delegate() const { return delegate_.lock(); }
    // Stores the owner, then lays out the buttons by its answer.
    void setDelegate(std::weak_ptr<GoodsSelectViewDelegate> delegate);
    const std::string& goddessUid() const { return goddessUid_; }
    void setGoddessUid(std::string uid) { goddessUid_ = std::move(uid); }
    const std::vector<std::shared_ptr<GoodsItem>>& dataArray() const { return dataArray_; }
    // Replaces the goods and reloads the grid.
    void setDataArray(std::vector<std::shared_ptr<GoodsItem>> goods);

    // The ticked goods, in order.
    static std::vector<std::shared_ptr<GoodsItem>> gidListOfGoodsArray(
        const std::vector<std::shared_ptr<GoodsItem>>& goods);
    // The share content of the ticked goods; none (with a toast) when nothing is ticked or the
    // request fails.
    void requestShareModel(std::function<void(std::shared_ptr<ShareModel>)> completion);

    void onClickFriendAdvice();
    void onClickGoddessAdvice();
    void goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) override;
    void refreshBottonView();

    void viewDidApper(bool animated) override;
    void viewWillDisapper(bool animated) override;

    std::int64_t numberOfItemsInSection(sys::CollectionView& collectionView,
                                        std::int64_t section) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;

    const sys::ViewPtr& alphaView() const { return alphaView_; }
    const std::shared_ptr<sys::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<sys::Button>& friendAdvice() const { return friendAdvice_; }
    const std::shared_ptr<sys::Button>& goddessAdvice() const { return goddessAdvice_; }
    // The share panel last opened by any liked-goods panel.
    static std::shared_ptr<ShareView>& sharePanel();

protected:
    void afterInit() override;

private:
    void createView();

    std::weak_ptr<GoodsSelectViewDelegate> delegate_;
    std::string goddessUid_;
    std::vector<std::shared_ptr<GoodsItem>> dataArray_;
    sys::ViewPtr alphaView_;
    std::shared_ptr<sys::CollectionView> collectionView_;
    std::shared_ptr<sys::Button> friendAdvice_;
    std::shared_ptr<sys::Button> goddessAdvice_;
};
