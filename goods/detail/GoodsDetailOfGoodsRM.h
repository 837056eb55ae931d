#pragma once

#include <string>

#include "goods/detail/GoodsDetailRequestManager.h"

// The detail entries of a goddess's recommended goods, starting from one goods.
class GoodsDetailOfGoodsRM : public GoodsDetailRequestManager {
public:
    static constexpr const char* kPath = "api/goods/scene_list";

    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }
    const std::string& goddessID() const { return goddessID_; }
    void setGoddessID(std::string id) { goddessID_ = std::move(id); }

    std::string requestUrl() const override { return kPath; }
    // "gid", "goddess_uid", "token" once a goods is set; none before.
    std::optional<sys::Dictionary> requestParams() const override;

private:
    std::string gid_;
    std::string goddessID_;
};
