#include "goods/catalogue/GoddessCollectionListVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoddessCollectionListVC, TNBaseViewController);

void GoddessCollectionListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
