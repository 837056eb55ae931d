#include "homes/HomeVC.h"

#include "homes/HomeManagerView.h"
#include "platform/uikit/ClassRegistry.h"
#include "ui/UIViewController_BarButtonItem.h"

SYS_REGISTER_CLASS(HomeVC, TNBaseViewController);

void HomeVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    setBarButtonWithNormalImg(
        *this, "bg_bar_list", "bg_bar_list",
        [weakSelf](sys::Control&) {
            if (const auto self = std::static_pointer_cast<HomeVC>(weakSelf.lock()))
                self->showLeftView();
        },
        1);
}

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
