/*
 * Turns the collection calls into GET requests on two paths, one for adding and one for deleting.
 * The public methods differ in the parameters they name and in whether a success may tell the
 * fitting room; send does the rest and reports the outcome to the caller's block.
 */
#include "goods/detail/RequestManagerOfCollection.h"

#include "account/Session.h"
#include "account/UserCenter.h"
#include "homes/HomeManagerView.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/HttpRequestEngine.h"

namespace {

constexpr std::int64_t kManGender = 1;

}  // namespace

void RequestManagerOfCollection::send(const char* path, sys::Dictionary params, bool tellsDressroom,
                                      ResultBlock block) {
    // The success and failure handlers both need the block, so they share one copy; an empty block
    // is allowed and checked before each call.
    auto shared = std::make_shared<ResultBlock>(std::move(block));
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        path, HttpRequestEngine::kGet, 0, sys::Value(std::move(params)), nullptr,
        [shared, tellsDressroom](const auto&, const sys::Value&) {
            if (*shared) (*shared)(true, std::nullopt);
            // The gender is read when the answer arrives, not when the request leaves. The post
            // does not depend on the caller having given a block.
            if (tellsDressroom && UserCenter::currentUserGender() == kManGender) {
                sys::NotificationCenter::defaultCenter().post(NOTI_DRESSROOM_NEW);
            }
        },
        [shared](const auto&, const sys::Error& error) {
            if (*shared) (*shared)(false, error);
        });
}

void RequestManagerOfCollection::requestForAddGoodsToCollectionWithGoodsID(
    const std::string& gid, const std::string& userID, const std::string& sourceType,
    const std::string& sourceID, ResultBlock block) {
    // The ids and source values go out as given, empty ones included.
    send(kAddPath, {{"gid", gid}, {"uid", userID}, {"type", sourceType}, {"detailid", sourceID}},
         true, std::move(block));
}

void RequestManagerOfCollection::requestForAddGoodsToDressroomWithGoodsID(
    const std::string& gid, const std::string& dressroomID, ResultBlock block) {
    // Same path as a plain collect; "fid" names the fitting room, and no notification follows.
    send(kAddPath, {{"gid", gid}, {"fid", dressroomID}}, false, std::move(block));
}

void RequestManagerOfCollection::requestForAddOmnibus(const std::string& jid, ResultBlock block) {
    send(kAddPath, {{"jid", jid}}, true, std::move(block));
}

void RequestManagerOfCollection::requestForDeleteGoodsOfCollectionWithGoodsID(
    const std::string& gid, ResultBlock block) {
    send(kDeletePath, {{"gid", gid}}, false, std::move(block));
}

void RequestManagerOfCollection::requestForDeleteGoodsOfOmnibusWithOmnibusID(const std::string& jid,
                                                                             ResultBlock block) {
    send(kDeletePath, {{"jid", jid}}, false, std::move(block));
}

void RequestManagerOfCollection::requestForDeleteGoodsOfDressroomWithGoodsID(
    const std::string& gid, const std::string& dressroomID, ResultBlock block) {
    // Both ids are sent; without "fid" this would be the same request as deleting the goods from
    // the collection.
    send(kDeletePath, {{"gid", gid}, {"fid", dressroomID}}, false, std::move(block));
}
