#include "wardrobe/GoddessDressRoomListVC.h"

#include "homes/HomeManagerView.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoddessDressRoomListVC, TNBaseViewController);

void GoddessDressRoomListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}

void GoddessDressRoomListVC::viewWillAppear(bool animated) {
    TNBaseViewController::viewWillAppear(animated);
    if (const auto bar = HomeManagerView::forCurrentRole()) bar->setHidden(false);
}

void GoddessDressRoomListVC::viewWillDisappear(bool animated) {
    TNBaseViewController::viewWillDisappear(animated);
    if (const auto bar = HomeManagerView::forCurrentRole()) bar->setHidden(true);
}
