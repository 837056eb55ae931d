#include "homes/GoddessHomeVC.h"

#include "homes/GoddessManagerView.h"
#include "homes/HomeIntroOverlay.h"
#include "platform/uikit/ClassRegistry.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(GoddessHomeVC, HomeVC);

void GoddessHomeVC::viewDidLoad() {
    HomeVC::viewDidLoad();
    initializeView();
    if (GlobalConfig::isFirshShowIntroViewOfClass("GoddessHomeVC")) showIntrolView();
}

void GoddessHomeVC::initializeView() {
    sidePanel_.create();
}

void GoddessHomeVC::viewWillAppear(bool animated) {
    HomeVC::viewWillAppear(animated);
    sidePanel_.fadeTo(1);
}

void GoddessHomeVC::viewWillDisappear(bool animated) {
    HomeVC::viewWillDisappear(animated);
    sidePanel_.fadeTo(0);
}

void GoddessHomeVC::showLeftView() {
    sidePanel_.show();
}

void GoddessHomeVC::showIntrolView() {
    // Under the publish button on the right of the navigation bar.
    HomeIntroOverlay::show(kIntroImage, [](sys::Size overlay, sys::Size image) {
        return sys::Point{overlay.width - image.width / 2, image.height / 2 + 50};
    });
}

std::shared_ptr<HomeManagerView> GoddessHomeVC::roleManagerView() const {
    return GoddessManagerView::sharedInstance();
}
