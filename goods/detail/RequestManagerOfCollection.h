#pragma once

#include <functional>
#include <string>

// The collection requests of the service: a goods into or out of the signed-in user's
// collection. Each callback runs once on the main run loop with (success, error text).
class RequestManagerOfCollection {
public:
    using Block = std::function<void(bool success, const std::string& error)>;

    static constexpr const char* kAddPath = "/api/goods/goods_collection";
    static constexpr const char* kDeletePath = "/api/goods/goods_del_collection";

    // Collects the goods, noting where it was liked (source type and id). A signed-in man's
    // collect also posts NOTI_DRESSROOM_NEW.
    static void requestForAddGoodsToCollectionWithGoodsID(const std::string& gid,
                                                          const std::string& userID,
                                                          const std::string& sourceType,
                                                          const std::string& sourceID, Block block);
    static void requestForDeleteGoodsOfCollectionWithGoodsID(const std::string& gid, Block block);
};
