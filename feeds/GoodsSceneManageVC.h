#pragma once

#include "feeds/SceneManageVC.h"

// The scene editor of one goods: publishes to "/api/product/add_goods" or saves an edit to
// "/api/product/edit_goods", the voice clip as an AMR-NB part.
class GoodsSceneManageVC : public SceneManageVC {
public:
    static constexpr const char* kAddPath = "/api/product/add_goods";
    static constexpr const char* kEditPath = "/api/product/edit_goods";

    std::string postUrl() const override;
    sys::Dictionary postArgument() const override;
    void filePostWithFormData(sys::MultipartFormData& form) const override;
};
