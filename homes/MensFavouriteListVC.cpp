#include "homes/MensFavouriteListVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(MensFavouriteListVC, TNBaseViewController);

void MensFavouriteListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
