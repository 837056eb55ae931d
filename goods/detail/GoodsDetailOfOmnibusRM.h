/*
 * Turns a collection id and a goods id into the query of the GET that the base class sends to
 * kPath.
 */
#pragma once

#include <string>

#include "goods/detail/GoodsDetailRequestManager.h"

// The detail entries of an omnibus collection, starting from one goods.
class GoodsDetailOfOmnibusRM : public GoodsDetailRequestManager {
public:
    static constexpr const char* kPath = "/api/goods/get_goods";

    const std::string& jid() const { return jid_; }
    void setJid(std::string jid) { jid_ = std::move(jid); }
    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }

    std::string requestUrl() const override { return kPath; }
    std::optional<sys::Dictionary> requestParams() const override {
        // Only jid decides: "j1" with no gid still sends an empty "gid", while no jid sends
        // neither parameter.
        if (jid_.empty()) return std::nullopt;
        return sys::Dictionary{{"jid", jid_}, {"gid", gid_}};
    }

private:
    std::string jid_;
    std::string gid_;
};
