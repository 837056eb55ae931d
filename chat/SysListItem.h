#pragma once

#include <string>

#include "ui/TNModelItem.h"

// One notice of the system account: a text, an optional picture, its date and an optional
// link with what the linked page shares.
class SysListItem : public TNModelItem {
public:
    void parseData(const TNDataWrapper& data) override;

    std::string link;
    std::string img;
    std::string info;
    std::string format_time;
    std::string share_title;
    std::string share_img;
    std::string share_info;
    std::string share_url;
};
