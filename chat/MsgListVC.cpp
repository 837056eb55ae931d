#include "chat/MsgListVC.h"

#include "homes/HomeManagerView.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(MsgListVC, TNBaseViewController);

void MsgListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}

void MsgListVC::viewWillAppear(bool animated) {
    TNBaseViewController::viewWillAppear(animated);
    if (const auto bar = HomeManagerView::forCurrentRole()) bar->setHidden(false);
}

void MsgListVC::viewWillDisappear(bool animated) {
    TNBaseViewController::viewWillDisappear(animated);
    if (const auto bar = HomeManagerView::forCurrentRole()) bar->setHidden(true);
}
