#pragma once

#include "ui/CommonModelItem.h"

// One style ("范儿") of the service's style list: its id, name and picture URL set by key from
// the list's objects, its place in the list (serialNum, from 1), and whether it is picked.
class StyleModelItem : public CommonModelItem {
public:
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected) { isSelected_ = selected; }

    void setValueForKey(const sys::Value& value, std::string_view key) override;

private:
    bool isSelected_ = false;
};
