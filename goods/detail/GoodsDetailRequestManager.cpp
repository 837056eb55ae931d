/*
 * Loads the detail entries and sends likes for the managers derived from it. A load asks the
 * virtual requestUrl and requestParams, hands the GET to HttpRequestEngine and passes the reply
 * through the virtual jsonAnalysis to the caller's block. likeOrUnlike wraps the block to keep the
 * count of open likes, then goes through the virtual like requests, whose versions here post a
 * notification on success before running the block. Source type and id have to be set before a
 * like, as they are read when it is sent.
 */
#include "goods/detail/GoodsDetailRequestManager.h"

#include "account/ReplyScope.h"

#include "feeds/SceneLinkCustomModelItem.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"

namespace {

void postGid(const char* name, const std::string& gid) {
    sys::NotificationCenter::defaultCenter().post(name, nullptr,
                                                  sys::Value::dictionary({{"gid", gid}}));
}

// The result owns its gid and block because it may run after the sending method has returned;
// notification stays a bare pointer and must outlive the answer.
RequestManagerOfCollection::ResultBlock likeResult(const char* notification, std::string gid,
                                                   GoodsDetailRequestManager::LikeBlock block) {
    return [notification, gid = std::move(gid), block = std::move(block)](
               bool success, const std::optional<sys::Error>&) {
        if (success) postGid(notification, gid);
        if (block) block(success);
    };
}

}  // namespace

void GoodsDetailRequestManager::requestDataWithCompletionBlock(ListBlock block) {
    const std::string path = requestUrl();
    if (path.empty()) {
        if (block) block(false, {}, sys::Error{kInvalidLink, kInvalidLinkCode});
        return;
    }
    const std::optional<sys::Dictionary> params = requestParams();
    // Either callback may have to answer, so both hold the same block instead of a copy each.
    auto shared = std::make_shared<ListBlock>(std::move(block));
    // The list is the asking session's: once it has ended, it fills nothing.
    const ReplyScope<RequestManager> scope(weak_from_this().lock());
    // Without parameters an empty value is passed and the GET still goes out.
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        path, HttpRequestEngine::kGet, 0, params ? sys::Value(*params) : sys::Value(),
        weak_from_this().lock(),
        [this, scope, shared](const auto&, const sys::Value& reply) {
            // The list reads through the member; a manager gone meanwhile reads nothing.
            const Entries list = scope.owner() ? jsonAnalysis(reply) : Entries{};
            if (*shared) (*shared)(true, list, std::nullopt);
        },
        [shared](const auto&, const sys::Error& error) {
            if (*shared) (*shared)(false, {}, error);
        });
}

RequestManager::Entries GoodsDetailRequestManager::jsonAnalysis(const sys::Value& reply) const {
    const TNDataWrapper list = TNDataWrapper::dataWrapperWithObject(reply)
                                   .getDataWrapperForKey("data")
                                   .getDataWrapperForKey("list");
    Entries entries;
    // A reply whose "list" is missing or no array counts as an empty list, and the load still
    // reports success.
    if (!list.data().isArray()) return entries;
    for (std::size_t i = 0; i < list.count(); ++i) {
        auto entry = std::make_shared<SceneLinkCustomModelItem>();
        entry->parseData(list.getDataWrapperForIndex(static_cast<std::int64_t>(i)));
        entries.push_back(std::move(entry));
    }
    return entries;
}

void GoodsDetailRequestManager::requestForFavGoods(const std::shared_ptr<GoodsItem>& goods,
                                                   const std::string& goddessID, LikeBlock block) {
    // A null goods is sent as an empty gid.
    const std::string gid = goods ? goods->gid() : std::string();
    RequestManagerOfCollection::requestForAddGoodsToCollectionWithGoodsID(
        gid, goddessID, sourceType_, sourceID_,
        likeResult(NOTI_GOODS_COLLECTION_ADD, gid, std::move(block)));
}

void GoodsDetailRequestManager::requestForCancleFavGoods(const std::shared_ptr<GoodsItem>& goods,
                                                         const std::string& goddessID,
                                                         LikeBlock block) {
    (void)goddessID;
    const std::string gid = goods ? goods->gid() : std::string();
    RequestManagerOfCollection::requestForDeleteGoodsOfCollectionWithGoodsID(
        gid, likeResult(NOTI_GOODS_COLLECTION_DELETE, gid, std::move(block)));
}

void GoodsDetailRequestManager::likeOrUnlike(const std::shared_ptr<GoodsItem>& goods,
                                             const std::string& goddessID, bool like,
                                             LikeBlock block) {
    // Counted before sending, so an answer given during the call finds its own like in the count.
    ++likesOnTheirWay_;
    // Held weakly, so the callback does not keep the manager alive; with the manager gone it runs
    // the block and skips the count and the listener.
    const std::weak_ptr<RequestManager> weakSelf = weak_from_this();
    LikeBlock counted = [weakSelf, block = std::move(block)](bool success) {
        const auto self = std::static_pointer_cast<GoodsDetailRequestManager>(weakSelf.lock());
        // Lowered before the block, so code there that reads likesOnTheirWay no longer sees this
        // like: a single open like reads 0.
        if (self) --self->likesOnTheirWay_;
        if (block) block(success);
        if (!self || !self->likeAnswered_) return;
        const auto listener = self->likeAnswered_;  // it may end the screen that set it
        listener();
    };
    if (like) {
        requestForFavGoods(goods, goddessID, std::move(counted));
    } else {
        requestForCancleFavGoods(goods, goddessID, std::move(counted));
    }
}
