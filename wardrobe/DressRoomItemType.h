#pragma once

#include <cstdint>

// What a fitting-room entry stands for; 0 for an entry nobody typed.
enum DressRoomItemType : std::int64_t {
    DressRoomItemTypeRoom = 0,        // a fitting room
    DressRoomItemTypeShop = 1,        // the goddess's shop of published scene goods
    DressRoomItemTypeCollection = 2,  // the goddess's goods collection
    DressRoomItemTypeNinePosts = 3,   // the pool of nine-cell posts
    DressRoomItemTypeOmnibus = 4,     // the pool of omnibus collections
};
