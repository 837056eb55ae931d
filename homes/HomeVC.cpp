#include "homes/HomeVC.h"

#include "homes/HomeManagerView.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(HomeVC, TNBaseViewController);

void HomeVC::viewWillAppear(bool animated) {
    TNBaseViewController::viewWillAppear(animated);
    if (const auto bar = roleManagerView()) bar->setHidden(false);
}

void HomeVC::viewWillDisappear(bool animated) {
    TNBaseViewController::viewWillDisappear(animated);
    if (const auto bar = roleManagerView()) bar->setHidden(true);
}

std::shared_ptr<HomeManagerView> HomeVC::roleManagerView() const {
    return HomeManagerView::forCurrentRole();
}
