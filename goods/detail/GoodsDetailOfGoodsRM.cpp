/*
 * Builds the list query; an empty goods id drops the three parameters, while the base flow still
 * sends the request.
 */
#include "goods/detail/GoodsDetailOfGoodsRM.h"

#include "account/UserCenter.h"

std::optional<sys::Dictionary> GoodsDetailOfGoodsRM::requestParams() const {
    if (gid_.empty()) return std::nullopt;
    return sys::Dictionary{{"gid", gid_},
                           {"goddess_uid", goddessID_},
                           {"token", UserCenter::currentUserAccessToken()}};
}
