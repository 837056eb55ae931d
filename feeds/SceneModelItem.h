#pragma once

#include <string>

#include "ui/TNModelItem.h"

// A scene post, known by its id ("sid").
class SceneModelItem : public TNModelItem {
public:
    const std::string& sid() const { return sid_; }
    void setSid(std::string sid) { sid_ = std::move(sid); }

private:
    std::string sid_;
};
