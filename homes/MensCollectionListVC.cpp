#include "homes/MensCollectionListVC.h"

#include "homes/HomeManagerView.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(MensCollectionListVC, TNBaseViewController);

void MensCollectionListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}

void MensCollectionListVC::viewWillAppear(bool animated) {
    TNBaseViewController::viewWillAppear(animated);
    if (const auto bar = HomeManagerView::forCurrentRole()) bar->setHidden(false);
}

void MensCollectionListVC::viewWillDisappear(bool animated) {
    TNBaseViewController::viewWillDisappear(animated);
    if (const auto bar = HomeManagerView::forCurrentRole()) bar->setHidden(true);
}
