#pragma once

#include "homes/ProductItem.h"
#include "homes/ProfilePairItem.h"

// A row of a goddess's shows.
class GoddessProfileItem : public ProfilePairItem<ProductItem> {};
