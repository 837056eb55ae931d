#include "feeds/SceneDetailOfGoddessVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(SceneDetailOfGoddessVC, TNBaseViewController);

void SceneDetailOfGoddessVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
