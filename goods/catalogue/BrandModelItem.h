#pragma once

#include <string>
#include <string_view>

#include "ui/SelModelItem.h"

// One brand of the goods filter: its id, name and logo; isSel marks it chosen.
class BrandModelItem : public SelModelItem {
public:
    const std::string& id() const { return id_; }
    void setId(std::string id) { id_ = std::move(id); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The logo's URL; empty: the brand shows by name.
    const std::string& logo() const { return logo_; }
    void setLogo(std::string logo) { logo_ = std::move(logo); }

    // "id", "name", "logo" (a number id reads as its decimal text).
    void setValueForKey(const sys::Value& value, std::string_view key) override;

private:
    std::string id_;
    std::string name_;
    std::string logo_;
};
