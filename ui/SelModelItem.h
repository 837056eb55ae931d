#pragma once

#include "platform/uikit/KeyValueCoding.h"
#include "ui/TNModelItem.h"

// An item that can be marked as selected (filters, styles, brands, chips).
class SelModelItem : public TNModelItem {
public:
    bool isSel() const { return isSel_; }
    void setIsSel(bool isSel) { isSel_ = isSel; }

    void setValueForKey(const sys::Value& value, std::string_view key) override {
        static const sys::KeyValueCoding::Table<SelModelItem> table{
            {"isSel", sys::KeyValueCoding::property(&SelModelItem::isSel_)},
        };
        if (!table.setValue(*this, key, value)) TNModelItem::setValueForKey(value, key);
    }

private:
    bool isSel_ = false;
};
