#include "homes/UserProfileVC.h"

#include "homes/GoddessProfileVC.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(UserProfileVC, TNBaseViewController);
SYS_REGISTER_CLASS(GoddessProfileVC, UserProfileVC);
SYS_REGISTER_CLASS(NormalUserProfileVC, UserProfileVC);

std::shared_ptr<UserProfileVC> UserProfileVC::pageOfUser(std::string uid, bool goddess) {
    std::shared_ptr<UserProfileVC> page;
    if (goddess) {
        page = sys::ViewController::make<GoddessProfileVC>();
    } else {
        page = sys::ViewController::make<NormalUserProfileVC>();
    }
    page->setUid(std::move(uid));
    return page;
}
