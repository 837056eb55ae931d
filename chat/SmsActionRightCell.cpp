/*
 * Registers the right-side tool request row as a table cell.
 */
#include "chat/SmsActionRightCell.h"

TN_REGISTER_TABLE_CELL(SmsActionRightCell, SmsListRightCell);
