#include "goods/detail/GoodsDetailOfSceneVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoodsDetailOfSceneVC, TNBaseViewController);

void GoodsDetailOfSceneVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
