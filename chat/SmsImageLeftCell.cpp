/*
 * Registers the left-side picture row as a table cell.
 */
#include "chat/SmsImageLeftCell.h"

TN_REGISTER_TABLE_CELL(SmsImageLeftCell, SmsListLeftCell);
