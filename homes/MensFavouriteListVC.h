#pragma once

#include <optional>
#include <string>

#include "goods/catalogue/GoodsDisplayListVC.h"

// The goods a goddess recommended to a man, as she opens them from her chat with him: his id
// and the goods ids are given before it is pushed. The goods he liked come first, then those
// he turned down, then those he has not looked at; each numbered by its place in its page.
class MensFavouriteListVC : public GoodsDisplayListVC {
public:
    static constexpr const char* kTitle = "推荐列表";
    static constexpr const char* kPath = "api/goods/goods_like_sortns";

    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }
    // The goods ids joined by ",".
    const std::string& gidlist() const { return gidlist_; }
    void setGidlist(std::string gidlist) { gidlist_ = std::move(gidlist); }

    void viewDidLoad() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    // Regroups every goods received by his review: liked, turned down, not looked at.
    void TNBaseTableViewControllerRequestSuccess() override;
    // Its own cell path: the number and his like on each cell, no delete button, and no page
    // asked for from here (further pages come through the load-more footer only).
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;

private:
    std::string uid_;
    std::string gidlist_;
};
