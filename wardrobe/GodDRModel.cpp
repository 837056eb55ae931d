/*
 * Turns a reply into one flat list in which each entry carries a type telling pools from rooms. A
 * first page rebuilds the list with the pools in front; later pages append rooms only, while the
 * cursor and goods total are taken from each reply.
 */
#include "wardrobe/GodDRModel.h"

#include "platform/uikit/ClassRegistry.h"
#include "shell/TNDataWrapper.h"
#include "ui/BaseModel.h"
#include "ui/GlobalConfig.h"
#include "wardrobe/DressRoomModelItem.h"

SYS_REGISTER_CLASS(GodDRModel, TNListModel);

namespace {

// The object must be a dictionary, since it is dereferenced unchecked; both callers test this
// first. Type and edit flag are set after filling, so they override whatever the reply held under
// those keys.
std::shared_ptr<DressRoomModelItem> entryOf(const sys::Value& object, std::int64_t type) {
    auto entry = BaseModel::modelWithDictionary<DressRoomModelItem>(*object.asDictionary());
    entry->setType(type);
    entry->setCanEdit(false);
    return entry;
}

}  // namespace

bool GodDRModel::parseData(const TNDataWrapper& reply, std::int64_t type) {
    const TNDataWrapper data = reply.getDataWrapperForKey("data");
    setNextPage(data.getStringForKey("nextpage"));
    totalGoodsNum_ = data.getStringForKey("goods_num");
    if (type == 0) {
        modelItemArray().clear();
        // The order of this table is the order of the pools in the list.
        constexpr std::pair<const char*, std::int64_t> kPools[] = {
            {"feed_data", DressRoomItemTypeNinePosts},
            {"chosen_data", DressRoomItemTypeOmnibus},
            {"shelves", DressRoomItemTypeShop},
            {"collection", DressRoomItemTypeCollection},
        };
        for (const auto& [key, poolType] : kPools) {
            const sys::Value pool = data.getObjectForKey(key);
            // A pool that is absent or an empty dictionary gets no entry.
            if (GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(pool))
                modelItemArray().push_back(entryOf(pool, poolType));
        }
    }
    if (const auto rooms = data.getObjectForKey("list").asArray()) {
        for (const sys::Value& room : *rooms) {
            if (room.isDictionary())
                modelItemArray().push_back(entryOf(room, DressRoomItemTypeRoom));
        }
    }
    return true;
}
