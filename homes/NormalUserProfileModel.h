#pragma once

#include "homes/MensProfileItem.h"
#include "homes/ProfileListModel.h"

// The pages of "api/user/boyshow_new": a man and the goods recommended to him.
class NormalUserProfileModel : public ProfileListModel<MensProfileItem> {};
