#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "goods/detail/RequestManager.h"
#include "platform/foundation/Value.h"

class GoodsItem;

// The request manager of the men's goods detail: one fixed flow that loads the detail
// entries with a GET of the member's path and parameters, and likes or unlikes a goods through
// the collection requests. Members only give their path, parameters and, where they differ,
// their own reading of the reply or their own like requests.
class GoodsDetailRequestManager : public RequestManager {
public:
    static constexpr const char* kInvalidLink = "无效的链接";
    static constexpr std::int64_t kInvalidLinkCode = 1000;

    using LikeBlock = std::function<void(bool success)>;

    // Where the goods was reached, sent as "type" with a like.
    const std::string& sourceType() const { return sourceType_; }
    void setSourceType(std::string type) { sourceType_ = std::move(type); }
    // The id of that place, sent as "detailid" with a like.
    const std::string& sourceID() const { return sourceID_; }
    void setSourceID(std::string id) { sourceID_ = std::move(id); }

    // No path: (NO, nothing, "无效的链接" 1000) without a request. Otherwise a GET; success
    // gives jsonAnalysis of the reply, failure the engine's error.
    void requestDataWithCompletionBlock(ListBlock block) override;
    virtual std::string requestUrl() const { return {}; }
    virtual std::optional<sys::Dictionary> requestParams() const { return std::nullopt; }
    // "data"."list", one entry per element, in order.
    virtual Entries jsonAnalysis(const sys::Value& reply) const;

    // Collects the goods credited to the goddess; on success NOTI_GOODS_COLLECTION_ADD with
    // {"gid"} before the callback.
    virtual void requestForFavGoods(const std::shared_ptr<GoodsItem>& goods,
                                    const std::string& goddessID, LikeBlock block);
    // Deletes the goods from the collection; on success NOTI_GOODS_COLLECTION_DELETE first.
    virtual void requestForCancleFavGoods(const std::shared_ptr<GoodsItem>& goods,
                                          const std::string& goddessID, LikeBlock block);

    // A like (or an unlike) from any screen that shares this manager: sent as above and counted
    // until the service answered it; once the block has run, the answer listener hears it.
    void likeOrUnlike(const std::shared_ptr<GoodsItem>& goods, const std::string& goddessID,
                      bool like, LikeBlock block);
    // Likes and unlikes sent through likeOrUnlike that the service has not answered yet.
    int likesOnTheirWay() const { return likesOnTheirWay_; }
    void setLikeAnsweredListener(std::function<void()> listener) {
        likeAnswered_ = std::move(listener);
    }

private:
    std::string sourceType_;
    std::string sourceID_;
    int likesOnTheirWay_ = 0;
    std::function<void()> likeAnswered_;
};
