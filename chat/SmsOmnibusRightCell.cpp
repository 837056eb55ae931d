/*
 * Registers the right omnibus row as a table cell based on SmsListRightCell.
 */
#include "chat/SmsOmnibusRightCell.h"

TN_REGISTER_TABLE_CELL(SmsOmnibusRightCell, SmsListRightCell);
