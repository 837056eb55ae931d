#include "homes/HomeOfMensVC.h"

#include "homes/MensManagerView.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(HomeOfMensVC, HomeVC);

std::shared_ptr<HomeManagerView> HomeOfMensVC::roleManagerView() const {
    return MensManagerView::sharedInstance();
}
