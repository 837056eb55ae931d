#pragma once

#include <memory>
#include <string>

#include "goods/detail/GoodsDetailRequestManager.h"

class GoodsDetailOfChatRMDelegate;

// The detail entries of the goods a goddess picked in a chat; the man's likes of them go to
// the picks' own like request, not to his collection.
class GoodsDetailOfChatRM : public GoodsDetailRequestManager {
public:
    static constexpr const char* kPath = "api/goods/goods_like_sortns";
    static constexpr const char* kLikePath = "api/goods/goods_like";

    // The picked goods' ids joined by ",".
    const std::string& gids() const { return gids_; }
    void setGids(std::string gids) { gids_ = std::move(gids); }
    const std::string& goddessUid() const { return goddessUid_; }
    void setGoddessUid(std::string uid) { goddessUid_ = std::move(uid); }
    std::shared_ptr<GoodsDetailOfChatRMDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GoodsDetailOfChatRMDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    std::string requestUrl() const override { return kPath; }
    // "uid", "uuid" (the signed-in user) and "gids", always.
    std::optional<sys::Dictionary> requestParams() const override;

    // POST "islike" "1": the delegate's addGoodsSuccess, then the callback.
    void requestForFavGoods(const std::shared_ptr<GoodsItem>& goods, const std::string& goddessID,
                            LikeBlock block) override;
    // POST "islike" "0": the delegate's removeGoodsSuccess, then the callback.
    void requestForCancleFavGoods(const std::shared_ptr<GoodsItem>& goods,
                                  const std::string& goddessID, LikeBlock block) override;

private:
    void sendLike(const std::shared_ptr<GoodsItem>& goods, const std::string& goddessID, bool like,
                  LikeBlock block);

    std::string gids_;
    std::string goddessUid_;
    std::weak_ptr<GoodsDetailOfChatRMDelegate> delegate_;
};
