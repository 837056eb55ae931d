/*
 * Registers the right-side red-packet row as a table cell.
 */
#include "chat/SmsAwardRightCell.h"

TN_REGISTER_TABLE_CELL(SmsAwardRightCell, SmsListRightCell);
