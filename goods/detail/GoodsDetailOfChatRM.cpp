#include "goods/detail/GoodsDetailOfChatRM.h"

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
    sys::Dictionary params{{"token", UserCenter::currentUserAccessToken()},
                           {"uid", goddessID},
                           {"gid", goods ? goods->gid() : std::string()},
                           {"islike", like ? "1" : "0"}};
    auto shared = std::make_shared<LikeBlock>(std::move(block));
    const std::weak_ptr<RequestManager> weakSelf = weak_from_this();
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kLikePath, HttpRequestEngine::kPost, 0, sys::Value(std::move(params)), weakSelf.lock(),
        [this, weakSelf, shared, goods, like](const auto&, const sys::Value&) {
            if (*shared) (*shared)(true);
            if (!weakSelf.lock()) return;
            const auto listener = delegate();
            if (!listener) return;
            if (like) {
                listener->addGoodsSuccess(goods);
            } else {
                listener->removeGoodsSuccess(goods);
            }
        },
        [shared](const auto&, const sys::Error&) {
            if (*shared) (*shared)(false);
        });
}
