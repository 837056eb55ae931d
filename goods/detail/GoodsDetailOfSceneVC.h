#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The men's goods of one scene, given by its id before it is pushed.
class GoodsDetailOfSceneVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "商品详情";

    const std::string& sid() const { return sid_; }
    void setSid(std::string sid) { sid_ = std::move(sid); }

    void viewDidLoad() override;

private:
    std::string sid_;
};
