#include "feeds/NineCellListVC.h"

void NineCellListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
