/*
 * Registers the right-side picture row as a table cell.
 */
#include "chat/SmsImageRightCell.h"

TN_REGISTER_TABLE_CELL(SmsImageRightCell, SmsListRightCell);
