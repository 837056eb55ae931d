#include "goods/detail/RequestManagerOfCollection.h"

#include "account/UserCenter.h"
#include "homes/HomeManagerView.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/HttpRequestEngine.h"

namespace {

void send(const char* path, sys::Dictionary params, RequestManagerOfCollection::Block block,
          bool announceToMen) {
    auto shared = std::make_shared<RequestManagerOfCollection::Block>(std::move(block));
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        path, HttpRequestEngine::kGet, 0,
        sys::Value(std::make_shared<sys::Dictionary>(std::move(params))), nullptr,
        [shared, announceToMen](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            if (announceToMen && UserCenter::currentUserGender() == 1) {
                sys::NotificationCenter::defaultCenter().post(NOTI_DRESSROOM_NEW);
            }
            if (*shared) (*shared)(true, "");
        },
        [shared](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            if (*shared) (*shared)(false, error.domain);
        });
}

}  // namespace

void RequestManagerOfCollection::requestForAddGoodsToCollectionWithGoodsID(
    const std::string& gid, const std::string& userID, const std::string& sourceType,
    const std::string& sourceID, Block block) {
    send(kAddPath, {{"gid", gid}, {"uid", userID}, {"type", sourceType}, {"detailid", sourceID}},
         std::move(block), true);
}

void RequestManagerOfCollection::requestForDeleteGoodsOfCollectionWithGoodsID(
    const std::string& gid, Block block) {
    send(kDeletePath, {{"gid", gid}}, std::move(block), false);
}
