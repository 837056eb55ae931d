#pragma once

#include <string>

#include "goods/catalogue/GoodsDisplayListVC.h"

// The goods a man bought: his own, or those of the man of a goddess's chat.
class GoodsOfBuyListVC : public GoodsDisplayListVC {
public:
    static constexpr const char* kTitle = "购买记录";
    static constexpr const char* kPath = "/api/user/boy_buylist";

    // Whose purchases; empty: the signed-in user's.
    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }

    void viewDidLoad() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;

private:
    std::string uid_;
};
