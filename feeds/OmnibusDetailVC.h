#pragma once

#include <memory>
#include <string>

#include "ui/TNBaseViewController.h"

class UserInfo;

// The detail of one omnibus collection, given by its id before it is pushed.
class OmnibusDetailVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "精选集";

    const std::string& jid() const { return jid_; }
    void setJid(std::string jid) { jid_ = std::move(jid); }

    // The other user of the chat the omnibus was recommended in.
    const std::shared_ptr<UserInfo>& goddessInfo() const { return goddessInfo_; }
    void setGoddessInfo(std::shared_ptr<UserInfo> info) { goddessInfo_ = std::move(info); }

    void viewDidLoad() override;

private:
    std::string jid_;
    std::shared_ptr<UserInfo> goddessInfo_;
};
