#pragma once

#include <string>

#include "ui/TNModelItem.h"

// An omnibus collection, known by its id ("jid").
class OmnibusModel : public TNModelItem {
public:
    const std::string& jid() const { return jid_; }
    void setJid(std::string jid) { jid_ = std::move(jid); }

private:
    std::string jid_;
};
