/*
 * Sets the model and type on the editor before returning it, so both are in place when the caller
 * pushes it.
 */
#include "feeds/SceneManager.h"

#include "feeds/GoodsSceneManageVC.h"

std::shared_ptr<SceneManageVC> SceneManager::sceneManageWithModel(
    std::shared_ptr<SceneEditModelItem> model, std::int64_t type) {
    if (type != SceneManageTypePublish && type != SceneManageTypeEdit) return nullptr;
    auto editor = sys::ViewController::make<GoodsSceneManageVC>();
    editor->setModel(std::move(model));
    editor->setType(type);
    return editor;
}
