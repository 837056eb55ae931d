#include "goods/detail/GoodsDetailOfOmnibusVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoodsDetailOfOmnibusVC, TNBaseViewController);

void GoodsDetailOfOmnibusVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
