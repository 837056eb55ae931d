/*
 * Registers the right text row as a table cell based on SmsListRightCell.
 */
#include "chat/SmsTextRightCell.h"

TN_REGISTER_TABLE_CELL(SmsTextRightCell, SmsListRightCell);
