#include "homes/GoddessFansDressroomVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoddessFansDressroomVC, TNBaseViewController);

void GoddessFansDressroomVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
