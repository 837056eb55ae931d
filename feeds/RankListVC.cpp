#include "feeds/RankListVC.h"

#include "homes/HomeManagerView.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(RankListVC, TNBaseViewController);

void RankListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}

void RankListVC::viewWillAppear(bool animated) {
    TNBaseViewController::viewWillAppear(animated);
    if (const auto bar = HomeManagerView::forCurrentRole()) bar->setHidden(false);
}

void RankListVC::viewWillDisappear(bool animated) {
    TNBaseViewController::viewWillDisappear(animated);
    if (const auto bar = HomeManagerView::forCurrentRole()) bar->setHidden(true);
}
