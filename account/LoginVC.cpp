#include "account/LoginVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(LoginVC, TNBaseViewController);

void LoginVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle(kWelcomeTitle);
}
