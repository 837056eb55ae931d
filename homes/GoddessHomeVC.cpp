#include "homes/GoddessHomeVC.h"

#include "homes/GoddessManagerView.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoddessHomeVC, HomeVC);

std::shared_ptr<HomeManagerView> GoddessHomeVC::roleManagerView() const {
    return GoddessManagerView::sharedInstance();
}
