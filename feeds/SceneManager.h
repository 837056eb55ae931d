#pragma once

#include <cstdint>
#include <memory>

class SceneEditModelItem;
class SceneManageVC;

// What the editor does with the scene.
enum SceneManageType : std::int64_t {
    SceneManageTypePublish = 1,
    SceneManageTypeEdit = 2,
};

// Makes the scene editor.
class SceneManager {
public:
    // The goods scene editor for publishing (1) or editing (2); none for another type.
    static std::shared_ptr<SceneManageVC> sceneManageWithModel(
        std::shared_ptr<SceneEditModelItem> model, std::int64_t type);
};
