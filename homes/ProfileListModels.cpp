/*
 * Registers both profile list models with the class registry under TNListModel.
 */
#include "homes/GoddessProfileModel.h"
#include "homes/NormalUserProfileModel.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoddessProfileModel, TNListModel);
SYS_REGISTER_CLASS(NormalUserProfileModel, TNListModel);
