/*
 * Loads the goods picked in a chat and sends the likes given to them. A like and an unlike share
 * one POST that differs in "islike" alone; on success the delegate hears first and the caller's
 * block second, while a failure reaches the block only.
 */
#include "goods/detail/GoodsDetailOfChatRM.h"

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsDetailOfChatRMDelegate.h"
#include "shell/HttpRequestEngine.h"

std::optional<sys::Dictionary> GoodsDetailOfChatRM::requestParams() const {
    return sys::Dictionary{
        {"uid", goddessUid_}, {"uuid", UserCenter::currentUserID()}, {"gids", gids_}};
}

void GoodsDetailOfChatRM::requestForFavGoods(const std::shared_ptr<GoodsItem>& goods,
                                             const std::string& goddessID, LikeBlock block) {
    sendLike(goods, goddessID, true, std::move(block));
}

void GoodsDetailOfChatRM::requestForCancleFavGoods(const std::shared_ptr<GoodsItem>& goods,
                                                   const std::string& goddessID, LikeBlock block) {
    sendLike(goods, goddessID, false, std::move(block));
}

void GoodsDetailOfChatRM::sendLike(const std::shared_ptr<GoodsItem>& goods,
                                   const std::string& goddessID, bool like, LikeBlock block) {
    // A null goods goes out as an empty "gid", and on success the delegate is still handed the
    // null pointer.
    sys::Dictionary params{{"token", UserCenter::currentUserAccessToken()},
                           {"uid", goddessID},
                           {"gid", goods ? goods->gid() : std::string()},
                           {"islike", like ? "1" : "0"}};
    // Both reply handlers need the same block, so it is moved once into shared storage.
    auto shared = std::make_shared<LikeBlock>(std::move(block));
    const ReplyScope<RequestManager> scope(shared_from_this());
    // The success handler tests scope.owner() before delegate() reads a member through the raw
    // this; without an owner the delegate is skipped.
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kLikePath, HttpRequestEngine::kPost, 0, sys::Value(std::move(params)), shared_from_this(),
        [this, scope, shared, goods, like](const auto&, const sys::Value&) {
            // The delegate first: the block may end the screen's review, which reads it.
            if (const auto listener = scope.owner() ? delegate() : nullptr) {
                if (like) {
                    listener->addGoodsSuccess(goods);
                } else {
                    listener->removeGoodsSuccess(goods);
                }
            }
            // Outside the owner check, so the caller gets its answer even when no delegate could
            // be told.
            if (*shared) (*shared)(true);
        },
        [shared](const auto&, const sys::Error&) {
            if (*shared) (*shared)(false);
        });
}
