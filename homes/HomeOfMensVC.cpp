#include "homes/HomeOfMensVC.h"

#include "homes/HomeIntroOverlay.h"
#include "homes/MensManagerView.h"
#include "platform/uikit/ClassRegistry.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(HomeOfMensVC, HomeVC);

void HomeOfMensVC::viewDidLoad() {
    HomeVC::viewDidLoad();
    if (GlobalConfig::isFirshShowIntroViewOfClass("HomeOfMensVC")) showIntrolView();
    sidePanel_.create();
}

void HomeOfMensVC::viewWillAppear(bool animated) {
    HomeVC::viewWillAppear(animated);
    sidePanel_.fadeTo(1);
}

void HomeOfMensVC::viewWillDisappear(bool animated) {
    HomeVC::viewWillDisappear(animated);
    sidePanel_.fadeTo(0);
}

void HomeOfMensVC::showLeftView() {
    sidePanel_.show();
}

void HomeOfMensVC::showIntrolView() {
    // Above the summon button in the middle of the tab bar.
    HomeIntroOverlay::show(kIntroImage, [](sys::Size overlay, sys::Size image) {
        return sys::Point{overlay.width / 2, overlay.height - 50 - image.height / 2};
    });
}

std::shared_ptr<HomeManagerView> HomeOfMensVC::roleManagerView() const {
    return MensManagerView::sharedInstance();
}
