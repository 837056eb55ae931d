#include "homes/HomeVC.h"

#include "account/UserCenter.h"
#include "homes/GoddessManagerView.h"
#include "homes/MensManagerView.h"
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
    switch (UserCenter::currentUserGender()) {
        case 1:
            return MensManagerView::sharedInstance();
        case 0:
            return GoddessManagerView::sharedInstance();
        default:
            return nullptr;
    }
}
