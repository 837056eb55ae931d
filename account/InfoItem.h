#pragma once

#include <string>

#include "shell/TNDataWrapper.h"

// One entry of a list picker's reply: {"id", "name"}. Entries compare by identity.
class InfoItem {
public:
    InfoItem() = default;
    explicit InfoItem(const TNDataWrapper& data)
        : infoID_(data.getStringForKey("id")), infoValue_(data.getStringForKey("name")) {}

    const std::string& infoID() const { return infoID_; }
    void setInfoID(std::string id) { infoID_ = std::move(id); }
    // The text shown and handed back for display.
    const std::string& infoValue() const { return infoValue_; }
    void setInfoValue(std::string value) { infoValue_ = std::move(value); }

private:
    std::string infoID_;
    std::string infoValue_;
};
