#pragma once

#include <string>

#include "ui/TNModelItem.h"

// One switch row of the goods filter: a caption, grey detail text, the request key it sets,
// its state and whether the user may flip it.
class SelectorModelItem : public TNModelItem {
public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& detailContent() const { return detailContent_; }
    void setDetailContent(std::string detail) { detailContent_ = std::move(detail); }
    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    bool isON() const { return isON_; }
    void setIsON(bool on) { isON_ = on; }
    bool isEnable() const { return isEnable_; }
    void setIsEnable(bool enable) { isEnable_ = enable; }

private:
    std::string title_;
    std::string detailContent_;
    std::string key_;
    bool isON_ = false;
    bool isEnable_ = false;
};
