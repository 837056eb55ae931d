#pragma once

#include <functional>
#include <optional>
#include <string>

#include "goods/detail/RequestManager.h"
#include "platform/foundation/Value.h"

// Posted by the screens and the detail request managers, after the service confirmed, with
// {"gid"}.
inline constexpr const char* NOTI_GOODS_COLLECTION_ADD = "NOTI_GOODS_COLLECTION_ADD";
inline constexpr const char* NOTI_GOODS_COLLECTION_DELETE = "NOTI_GOODS_COLLECTION_DELETE";
// Posted by the goods grid in edit mode with the deleted goods' dictionary form.
inline constexpr const char* NOTI_DRESSROOM_COLLECTIONCHANGED = "NOTI_DRESSROOM_COLLECTIONCHANGED";

// The six collection requests of the service: goods, fitting-room goods and omnibuses added to
// and deleted from the user's collection. Every one is a GET with no screen as observer, so a
// collection change once sent is never cancelled by leaving a screen. A man's goods or
// omnibus collect posts NOTI_DRESSROOM_NEW after the callback; nothing else posts here.
class RequestManagerOfCollection : public RequestManager {
public:
    static constexpr const char* kAddPath = "/api/goods/goods_collection";
    static constexpr const char* kDeletePath = "/api/goods/goods_del_collection";

    // (success, the engine's error on failure); once, on the main thread; not at all when the
    // login expired.
    using ResultBlock = std::function<void(bool success, std::optional<sys::Error> error)>;

    // "gid" may hold several ids joined by ",".
    static void requestForAddGoodsToCollectionWithGoodsID(const std::string& gid,
                                                          const std::string& userID,
                                                          const std::string& sourceType,
                                                          const std::string& sourceID,
                                                          ResultBlock block);
    static void requestForAddGoodsToDressroomWithGoodsID(const std::string& gid,
                                                         const std::string& dressroomID,
                                                         ResultBlock block);
    static void requestForAddOmnibus(const std::string& jid, ResultBlock block);
    static void requestForDeleteGoodsOfCollectionWithGoodsID(const std::string& gid,
                                                             ResultBlock block);
    static void requestForDeleteGoodsOfOmnibusWithOmnibusID(const std::string& jid,
                                                            ResultBlock block);
    static void requestForDeleteGoodsOfDressroomWithGoodsID(const std::string& gid,
                                                            const std::string& dressroomID,
                                                            ResultBlock block);

private:
    static void send(const char* path, sys::Dictionary params, bool tellsDressroom,
                     ResultBlock block);
};
