/*
 * Registers the left text row as a table cell based on SmsListLeftCell.
 */
#include "chat/SmsTextLeftCell.h"

TN_REGISTER_TABLE_CELL(SmsTextLeftCell, SmsListLeftCell);
