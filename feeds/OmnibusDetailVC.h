#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The detail of one omnibus collection, given by its id before it is pushed.
class OmnibusDetailVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "精选集";

    const std::string& jid() const { return jid_; }
    void setJid(std::string jid) { jid_ = std::move(jid); }

    void viewDidLoad() override;

private:
    std::string jid_;
};
