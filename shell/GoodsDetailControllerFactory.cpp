/*
 * Picks the detail screen for a scene by the current user's gender, gives it the scene's id and
 * returns it to the caller.
 */
#include "shell/GoodsDetailControllerFactory.h"

#include "account/UserCenter.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "feeds/SceneModelItem.h"
#include "goods/detail/GoodsDetailOfSceneVC.h"

std::shared_ptr<sys::ViewController> GoodsDetailControllerFactory::viewControllerWithModel(
    const std::shared_ptr<sys::Object>& model) {
    const auto scene = std::dynamic_pointer_cast<SceneModelItem>(model);
    // The cast yields null for a null model and for one of another class, so one test covers both.
    if (!scene || scene->sid().empty()) return nullptr;
    switch (UserCenter::currentUserGender()) {
        case 1: {
            auto screen = sys::ViewController::make<GoodsDetailOfSceneVC>();
            screen->setSid(scene->sid());
            return screen;
        }
        case 0: {
            auto screen = sys::ViewController::make<SceneDetailOfGoddessVC>();
            screen->setSid(scene->sid());
            return screen;
        }
        default:
            return nullptr;
    }
}
