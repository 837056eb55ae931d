/*
 * Registers the left-side goods row as a table cell.
 */
#include "chat/SmsGoodsLeftCell.h"

TN_REGISTER_TABLE_CELL(SmsGoodsLeftCell, SmsListLeftCell);
