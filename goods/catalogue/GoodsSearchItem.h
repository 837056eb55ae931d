/*
 * Carries one word from the suggestions reply to its row, and on to the search when chosen.
 */
#pragma once

#include <string>

#include "ui/TNModelItem.h"

// One suggested search word.
class GoodsSearchItem : public TNModelItem {
public:
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};
