#pragma once

#include <optional>
#include <string>

#include "goods/catalogue/GoodsDisplayListVC.h"

// A fan's fitting room as his goddess sees it, given by his user id before it is pushed: the
// goods he liked, a button to his profile page, and a hint while his room is empty.
class GoddessFansDressroomVC : public GoodsDisplayListVC {
public:
    static constexpr const char* kTitle = "他的试衣间";
    static constexpr const char* kPath = "api/goods/goods_like_listall";
    static constexpr const char* kEmptyHint = "这里空空如也\n也许他正等你给他推荐衣服呢！";

    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }

    void viewDidLoad() override;
    void initializeView() override;
    // Opens his profile page.
    void onClickUser();
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    // An empty room shows its hint after every page.
    void TNBaseTableViewControllerRequestSuccess() override;
    // The hint over the whole screen, gone with a tap.
    void showIntrorAddView();

private:
    std::string uid_;
};
