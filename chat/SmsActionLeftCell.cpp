/*
 * Registers the left-side tool request row as a table cell.
 */
#include "chat/SmsActionLeftCell.h"

TN_REGISTER_TABLE_CELL(SmsActionLeftCell, SmsListLeftCell);
