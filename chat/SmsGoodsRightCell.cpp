/*
 * Registers the right-side goods row as a table cell.
 */
#include "chat/SmsGoodsRightCell.h"

TN_REGISTER_TABLE_CELL(SmsGoodsRightCell, SmsListRightCell);
