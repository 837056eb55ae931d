#include "feeds/OmnibusListVC.h"

void OmnibusListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
