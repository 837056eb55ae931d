#include "feeds/RankListVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(RankListVC, TNBaseViewController);

void RankListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
