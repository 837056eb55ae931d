#pragma once

#include "homes/GoddessProfileItem.h"
#include "homes/ProfileListModel.h"

// The pages of "api/user/nsshow": a goddess and her shows.
class GoddessProfileModel : public ProfileListModel<GoddessProfileItem> {};
