#pragma once

#include "homes/UserProfileVC.h"

// The profile page of a goddess.
class GoddessProfileVC : public UserProfileVC {};
