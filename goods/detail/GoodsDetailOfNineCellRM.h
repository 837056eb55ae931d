/*
 * Turns a post id and a goods id into the query of the GET that the base class sends to kPath.
 */
#pragma once

#include <string>

#include "goods/detail/GoodsDetailRequestManager.h"

// The detail entries of a nine-cell post, starting from one goods.
class GoodsDetailOfNineCellRM : public GoodsDetailRequestManager {
public:
    static constexpr const char* kPath = "api/goods/feed_list";

    const std::string& fid() const { return fid_; }
    void setFid(std::string fid) { fid_ = std::move(fid); }
    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }

    std::string requestUrl() const override { return kPath; }
    std::optional<sys::Dictionary> requestParams() const override {
        // Only fid decides: "f1" with no gid still sends an empty "gid", while no fid sends
        // neither parameter.
        if (fid_.empty()) return std::nullopt;
        return sys::Dictionary{{"fid", fid_}, {"gid", gid_}};
    }

private:
    std::string fid_;
    std::string gid_;
};
