#pragma once

#include "chat/SmsGoodsCell.h"
#include "chat/SmsListRightCell.h"

// Goods picks or liked goods the signed-in user sent.
class SmsGoodsRightCell : public SmsGoodsCell<SmsListRightCell, true> {
public:
    using SmsGoodsCell::SmsGoodsCell;
};
