/*
 * Registers the left-side voice message row as a table cell.
 */
#include "chat/SmsAudioLeftCell.h"

TN_REGISTER_TABLE_CELL(SmsAudioLeftCell, SmsListLeftCell);
