#pragma once

#include <string>

#include "goods/detail/GoodsDetailForMensVC.h"

// The men's goods detail over the goods of an omnibus collection, from the goods tapped.
class GoodsDetailOfOmnibusVC : public GoodsDetailForMensVC {
public:
    static constexpr const char* kSource = "7";

    const std::string& jid() const { return jid_; }
    void setJid(std::string jid) { jid_ = std::move(jid); }
    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }

    void viewDidLoad() override;
    void setupData() override;
    std::string goodsSource() const override { return kSource; }
    std::string goodsSourceID() const override { return jid_; }

private:
    std::string jid_;
    std::string gid_;
};
