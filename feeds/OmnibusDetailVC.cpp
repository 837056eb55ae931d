#include "feeds/OmnibusDetailVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(OmnibusDetailVC, TNBaseViewController);

void OmnibusDetailVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
