/*
 * Registers the left-side red-packet row as a table cell.
 */
#include "chat/SmsAwardLeftCell.h"

TN_REGISTER_TABLE_CELL(SmsAwardLeftCell, SmsListLeftCell);
