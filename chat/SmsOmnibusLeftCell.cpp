/*
 * Registers the left omnibus row as a table cell based on SmsListLeftCell.
 */
#include "chat/SmsOmnibusLeftCell.h"

TN_REGISTER_TABLE_CELL(SmsOmnibusLeftCell, SmsListLeftCell);
