#include "wardrobe/GoddessDressRoomListVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoddessDressRoomListVC, TNBaseViewController);

void GoddessDressRoomListVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kTitle);
}
