#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The men's goods of one scene, given by its id before it is pushed.
class GoodsDetailOfSceneVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "商品详情";

    const std::string& sid() const { return sid_; }
    void setSid(std::string sid) { sid_ = std::move(sid); }
    // Every scene of the goods instead of the one scene.
    bool showAllScene() const { return showAllScene_; }
    void setShowAllScene(bool all) { showAllScene_ = all; }

    void viewDidLoad() override;

private:
    std::string sid_;
    bool showAllScene_ = false;
};
