#pragma once

#include "shell/ControllerFactory.h"

// A scene with an id gives its detail screen of the signed-in user's role: the men's goods of
// the scene, or the goddesses' scene detail.
class GoodsDetailControllerFactory : public ControllerFactory {
public:
    static std::shared_ptr<sys::ViewController> viewControllerWithModel(
        const std::shared_ptr<sys::Object>& model);
};
