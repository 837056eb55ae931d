#include "homes/MensCollectionListVC.h"

#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationItem.h"

SYS_REGISTER_CLASS(MensCollectionListVC, TNBaseViewController);

void MensCollectionListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
    // A tab's root: the tab bar leaves it, never a back button or a right swipe.
    navigationItem()->setHidesBackButton(true);
    setEnableRightSwipe(false);
}
