#pragma once

#include <string>

#include "goods/catalogue/GoodsDisplayListVC.h"

// The goods a man bought, "购买记录", in pages of "/api/user/boy_buylist": his own from his home
// panel, the man of the chat from a goddess's chat tools.
class GoodsOfBuyListVC : public GoodsDisplayListVC {
public:
    static constexpr const char* kTitle = "购买记录";
    static constexpr const char* kPath = "/api/user/boy_buylist";

    void viewDidLoad() override;
    // "uid": the screen's `uid`, or the signed-in user's when it is empty.
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;

    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }

private:
    std::string uid_;
};
