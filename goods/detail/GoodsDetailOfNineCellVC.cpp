#include "goods/detail/GoodsDetailOfNineCellVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoodsDetailOfNineCellVC, TNBaseViewController);

void GoodsDetailOfNineCellVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
