#pragma once

#include "ui/TNBaseCollectionViewController.h"

// The goddess's own shop, "我の男装店": the goods she published as scenes, page by page; a tap
// opens the scene. It reloads from its first page when one of her scenes is deleted.
class GoddessGoodsVC : public TNBaseCollectionViewController {
public:
    static constexpr const char* kTitle = "我の男装店";
    static constexpr const char* kPath = "api/goods/show";

    GoddessGoodsVC();

    void viewDidLoad() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    void sceneChanged();
};
