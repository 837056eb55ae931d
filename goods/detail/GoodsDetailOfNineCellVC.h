#pragma once

#include <string>

#include "goods/detail/GoodsDetailForMensVC.h"

// The men's goods detail over the goods of a nine-cell post, from the goods tapped.
class GoodsDetailOfNineCellVC : public GoodsDetailForMensVC {
public:
    static constexpr const char* kSource = "5";

    const std::string& fid() const { return fid_; }
    void setFid(std::string fid) { fid_ = std::move(fid); }
    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }

    void viewDidLoad() override;
    void setupData() override;
    std::string goodsSource() const override { return kSource; }
    std::string goodsSourceID() const override { return fid_; }

private:
    std::string fid_;
    std::string gid_;
};
