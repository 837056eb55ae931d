/*
 * Registers the right-side voice message row as a table cell.
 */
#include "chat/SmsAudioRightCell.h"

TN_REGISTER_TABLE_CELL(SmsAudioRightCell, SmsListRightCell);
