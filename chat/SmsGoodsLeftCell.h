#pragma once

#include "chat/SmsGoodsCell.h"
#include "chat/SmsListLeftCell.h"

// Goods picks or liked goods the other user sent.
class SmsGoodsLeftCell : public SmsGoodsCell<SmsListLeftCell, false> {
public:
    using SmsGoodsCell::SmsGoodsCell;
};
