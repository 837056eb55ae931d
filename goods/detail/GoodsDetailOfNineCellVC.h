#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The goods detail a man reaches from a nine-cell post, given the post and the goods.
class GoodsDetailOfNineCellVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "商品详情";

    const std::string& fid() const { return fid_; }
    void setFid(std::string fid) { fid_ = std::move(fid); }
    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }

    void viewDidLoad() override;

private:
    std::string fid_;
    std::string gid_;
};
