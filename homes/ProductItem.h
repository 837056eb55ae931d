#pragma once

#include <cstdint>
#include <string>

#include "ui/TNModelItem.h"

// One show of a goddess on her profile page: a scene post with its photo, a text or a voice
// comment, its time and its likes. The tile that shows it changes the like state and count.
class ProductItem : public TNModelItem {
public:
    // Reads one element of the page's "list"; strings come through getStringForKey.
    void parseData(const TNDataWrapper& data) override;

    std::string productID;  // "sid": the scene post
    std::string imgUrl;     // "photo"
    std::int64_t num = 0;   // "num"
    std::string formatTime;
    std::string comment;  // "info"
    std::string voiceUrl;
    std::string img;     // the photo the tile shows
    std::string userID;  // the goddess
    std::string gid;
    std::string favCount;  // "count"
    bool isFav = false;
};
