#include "chat/MessageManagerVC.h"

#include "homes/HomeManagerView.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(MessageManagerVC, TNBaseViewController);

void MessageManagerVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}

void MessageManagerVC::viewWillAppear(bool animated) {
    TNBaseViewController::viewWillAppear(animated);
    if (const auto bar = HomeManagerView::forCurrentRole()) bar->setHidden(false);
}

void MessageManagerVC::viewWillDisappear(bool animated) {
    TNBaseViewController::viewWillDisappear(animated);
    if (const auto bar = HomeManagerView::forCurrentRole()) bar->setHidden(true);
}
