#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The detail screen of one goods, opened with its goods id.
class GoodsDetailVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "商品详情";

    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }

    // The back button and the title.
    void viewDidLoad() override;

private:
    std::string gid_;
};
