/*
 * Fills the notice's strings from the wrapped data, using each member's own name as the key;
 * parsing again overwrites them all.
 */
#include "chat/SysListItem.h"

void SysListItem::parseData(const TNDataWrapper& data) {
    link = data.getStringForKey("link");
    img = data.getStringForKey("img");
    info = data.getStringForKey("info");
    format_time = data.getStringForKey("format_time");
    share_title = data.getStringForKey("share_title");
    share_img = data.getStringForKey("share_img");
    share_info = data.getStringForKey("share_info");
    share_url = data.getStringForKey("share_url");
}
