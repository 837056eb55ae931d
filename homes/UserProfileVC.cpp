#include "homes/UserProfileVC.h"

#include "homes/GoddessProfileVC.h"
#include "homes/NormalUserProfileVC.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(UserProfileVC, TNBaseViewController);
SYS_REGISTER_CLASS(GoddessProfileVC, UserProfileVC);
SYS_REGISTER_CLASS(NormalUserProfileVC, UserProfileVC);
