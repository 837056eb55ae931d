/*
 * Ignores the wrapper, so a model without its own override reads no fields.
 */
#include "ui/TNModelItem.h"

void TNModelItem::parseData(const TNDataWrapper&) {}
