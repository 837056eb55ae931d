#include "goods/detail/GoodsChooseVC.h"

void GoodsChooseVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
