#include "homes/MensCollectionListVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(MensCollectionListVC, TNBaseViewController);

void MensCollectionListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
