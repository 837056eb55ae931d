#pragma once

#include "goods/catalogue/TJGoodsItem.h"
#include "homes/ProfilePairItem.h"

// A row of a man's goods.
class MensProfileItem : public ProfilePairItem<TJGoodsItem> {};
