/*
 * Makes the shared goods list screen show one user's purchases by setting its title after the base
 * has loaded and adding that user's id to the page request.
 */
#include "goods/catalogue/GoodsOfBuyListVC.h"

#include "account/UserCenter.h"
#include "platform/uikit/ClassRegistry.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(GoodsOfBuyListVC, GoodsDisplayListVC);

void GoodsOfBuyListVC::viewDidLoad() {
    GoodsDisplayListVC::viewDidLoad();
    setTitle(kTitle);
}

std::optional<HttpRequestTask> GoodsOfBuyListVC::makeRequestTaskWithType(std::int64_t type) {
    const std::string whose = uid_.empty() ? UserCenter::currentUserID() : uid_;
    return pageTask(kPath, type, {{"uid", GlobalConfig::convertToString(sys::Value(whose))}});
}
