#pragma once

#include <string>

#include "goods/detail/GoodsDetailRequestManager.h"

// The detail entries of a scene: the goddess's scene list, or the one scene, whose reply's
// "data" is itself the one entry. Entries without a goods id are dropped.
class GoodsDetailOfSceneRM : public GoodsDetailRequestManager {
public:
    static constexpr const char* kAllScenesPath = "api/goods/scene_list";
    static constexpr const char* kOneScenePath = "/api/home/get_scene_one";

    const std::string& sid() const { return sid_; }
    void setSid(std::string sid) { sid_ = std::move(sid); }
    bool showAllScene() const { return showAllScene_; }
    void setShowAllScene(bool all) { showAllScene_ = all; }

    std::string requestUrl() const override;
    std::optional<sys::Dictionary> requestParams() const override;
    Entries jsonAnalysis(const sys::Value& reply) const override;

private:
    std::string sid_;
    bool showAllScene_ = false;
};
