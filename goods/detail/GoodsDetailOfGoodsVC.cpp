/*
 * Once the base screen has loaded, fills a GoodsDetailOfGoodsRM with the goods and goddess ids and
 * loads the entries from it, so the setters have to run before viewDidLoad.
 */
#include "goods/detail/GoodsDetailOfGoodsVC.h"

#include "account/UserInfo.h"
#include "goods/detail/GoodsDetailOfGoodsRM.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoodsDetailOfGoodsVC, GoodsDetailForMensVC);

void GoodsDetailOfGoodsVC::viewDidLoad() {
    GoodsDetailForMensVC::viewDidLoad();
    setupData();
}

std::shared_ptr<UserInfo> GoodsDetailOfGoodsVC::adviceGoddess() const {
    if (goddess_ && !goddess_->userID().empty()) return goddess_;
    return GoodsDetailForMensVC::adviceGoddess();
}

void GoodsDetailOfGoodsVC::setupData() {
    auto manager = std::make_shared<GoodsDetailOfGoodsRM>();
    manager->setGid(gid_);
    const auto goddess = adviceGoddess();
    // No goddess becomes an empty id, still sent as "goddess_uid" when gid_ is set.
    manager->setGoddessID(goddess ? goddess->userID() : std::string());
    loadFromSource(manager, "商品");
}
