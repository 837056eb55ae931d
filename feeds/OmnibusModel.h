#pragma once

#include <string>

#include "ui/TNModelItem.h"

// An omnibus collection, known by its id ("jid"), with its picture's URL ("photo").
class OmnibusModel : public TNModelItem {
public:
    const std::string& jid() const { return jid_; }
    void setJid(std::string jid) { jid_ = std::move(jid); }
    const std::string& photo() const { return photo_; }
    void setPhoto(std::string photo) { photo_ = std::move(photo); }

private:
    std::string jid_;
    std::string photo_;
};
