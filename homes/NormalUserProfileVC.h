#pragma once

#include "homes/UserProfileVC.h"

// The profile page of a man.
class NormalUserProfileVC : public UserProfileVC {};
