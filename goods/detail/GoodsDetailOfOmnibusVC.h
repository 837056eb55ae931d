#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The goods detail a man reaches from an omnibus, given the goods and the omnibus.
class GoodsDetailOfOmnibusVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "商品详情";

    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }
    const std::string& jid() const { return jid_; }
    void setJid(std::string jid) { jid_ = std::move(jid); }
    bool isHiddenUserinfoView() const { return isHiddenUserinfoView_; }
    void setIsHiddenUserinfoView(bool hidden) { isHiddenUserinfoView_ = hidden; }

    void viewDidLoad() override;

private:
    std::string gid_;
    std::string jid_;
    bool isHiddenUserinfoView_ = false;
};
