#pragma once

#include <string>

#include "goods/detail/GoodsDetailForMensVC.h"

// The men's goods detail over a scene: the goddess's scenes, or the one scene.
class GoodsDetailOfSceneVC : public GoodsDetailForMensVC {
public:
    static constexpr const char* kSource = "1";

    const std::string& sid() const { return sid_; }
    void setSid(std::string sid) { sid_ = std::move(sid); }
    // Every scene of the goddess instead of the one scene.
    bool showAllScene() const { return showAllScene_; }
    void setShowAllScene(bool all) { showAllScene_ = all; }

    void viewDidLoad() override;
    void setupData() override;
    std::string goodsSource() const override { return kSource; }
    std::string goodsSourceID() const override { return sid_; }

private:
    std::string sid_;
    bool showAllScene_ = false;
};
