#pragma once

#include <string>

#include "homes/HomeTabRootVC.h"
#include "ui/TNBaseCollectionViewController.h"

// The goddess rank list, the rank tab of both roles: the first goddess full width, the others
// two to a row; a tap opens her profile. A man searches people from the bar and starts a
// personal-tailor chat with the first goddess; a goddess applies to be listed, which leads to a
// chat with customer service.
class RankListVC : public HomeTabRootVC<TNBaseCollectionViewController> {
public:
    static constexpr const char* kTitle = "女神榜单";
    static constexpr const char* kPath = "api/home/nvshen_tuijian";
    static constexpr const char* kCheckPath = "/api/relation/check_percentage";
    static constexpr const char* kApplyQuestion = "确定希望登上女神榜单，行使女神的权利和义务吗？";
    static constexpr const char* kIncompleteMessage = "资料完成度不足，无法申请上榜，请先完善资料";
    static constexpr const char* kApplyMessage = "我希望登上女神榜单，行使女神的权利和义务。";

    RankListVC();

    void viewDidLoad() override;
    void initializeView() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) override;
    sys::Size sizeForItemAtIndexPath(sys::CollectionView& collectionView,
                                     sys::CollectionViewFlowLayout& layout,
                                     const sys::IndexPath& indexPath) override;
    std::shared_ptr<sys::CollectionViewCell> cellForItemAtIndexPath(
        sys::CollectionView& collectionView, const sys::IndexPath& indexPath) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;

    void onClickedSearch();
    // A goddess asks whether she may apply to be listed.
    void requestForDisplay();

private:
    void checked(const sys::Value& reply);
    void apply();
    void completeProfile();
};
