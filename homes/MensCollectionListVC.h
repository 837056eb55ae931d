#pragma once

#include <optional>

#include "goods/catalogue/GoodsDisplayListEditVC.h"
#include "homes/HomeTabRootVC.h"

// The men's fitting-room tab, "我的试衣间": the goods he liked, each with the goddess who
// recommended it, removable in edit mode. It loads again from the first page when a goods like
// was removed on a screen pushed over it.
class MensCollectionListVC : public HomeTabRootVC<GoodsDisplayListEditVC> {
public:
    static constexpr const char* kTitle = "我的试衣间";
    static constexpr const char* kPath = "api/goods/goods_like_listall";

    MensCollectionListVC();
    ~MensCollectionListVC() override;

    void viewDidLoad() override;
    void initializeView() override;
    void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    // The detail of the goods by the viewer's role; a man's tap is counted by its source.
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    // From the first page and back to the top, unless this screen is on top.
    void refreshView();
};
