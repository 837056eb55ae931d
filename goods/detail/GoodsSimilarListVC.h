#pragma once

#include <memory>
#include <string>

#include "goods/detail/BasketCountBar.h"
#include "goods/detail/GoodsAddCartVC.h"
#include "goods/detail/GoodsBuyCell.h"

class GoodsDetailRequestManager;
class GoodsShoppingCart;
class GoodsSimilarVCDelegate;
class TaokeManager;
class UserInfo;

// The goods like the one on the men's goods detail: the man likes them into the detail's
// basket (through the detail's request manager), opens his liked-goods panel, buys one, or
// looks at a goods' picture-and-text page.
class GoodsSimilarListVC : public GoodsAddCartVC, public GoodsBuyCellDelegate {
public:
    static constexpr const char* kPath = "/api/goods/goods_almost";
    static constexpr const char* kTitle = "找相似";
    static constexpr const char* kChooseOne = "至少选择一件哦";
    static constexpr const char* kRequestFailed = "请求失败，请重试";
    static constexpr const char* kSimilarSource = "6";

    GoodsSimilarListVC();

    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }
    const std::shared_ptr<UserInfo>& goddess() const { return goddess_; }
    void setGoddess(std::shared_ptr<UserInfo> goddess) { goddess_ = std::move(goddess); }
    const std::shared_ptr<GoodsDetailRequestManager>& requestManager() const {
        return requestManager_;
    }
    void setRequestManager(std::shared_ptr<GoodsDetailRequestManager> manager) {
        requestManager_ = std::move(manager);
    }
    std::shared_ptr<GoodsSimilarVCDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GoodsSimilarVCDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<sys::Label>& favCountLabel() const { return bar_.countLabel; }

    void viewDidLoad() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void collectionViewInitWithCell(TNCollectionViewCell& cell,
                                    const sys::IndexPath& indexPath) override;
    void createRightnavigationBar();
    void refreshFavCountLabel();
    void onClickFavCount();
    // The man's like or unlike: shown at once, taken back when the service refuses it.
    void goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) override;
    void goodsCellClickBuy(const std::shared_ptr<GoodsItem>& goods) override;
    // A goods picture opens its picture-and-text page.
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;

private:
    // The goods' like and its place in the basket (none: no basket).
    static void markLiked(const std::shared_ptr<GoodsItem>& goods, GoodsShoppingCart* basket,
                          bool liked);
    // The list's ticks and the basket's count as the goods and the basket hold them.
    void showMarks();

    std::string gid_;
    std::shared_ptr<UserInfo> goddess_;
    std::shared_ptr<GoodsDetailRequestManager> requestManager_;
    std::weak_ptr<GoodsSimilarVCDelegate> delegate_;
    BasketCountBar bar_;
    std::shared_ptr<TaokeManager> tkmanager_;
};
