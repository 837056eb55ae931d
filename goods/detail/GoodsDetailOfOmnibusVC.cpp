/*
 * Loads the base screen first, then fills it through a GoodsDetailOfOmnibusRM given copies of jid_
 * and gid_, which must be set by then.
 */
#include "goods/detail/GoodsDetailOfOmnibusVC.h"

#include "goods/detail/GoodsDetailOfOmnibusRM.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoodsDetailOfOmnibusVC, GoodsDetailForMensVC);

void GoodsDetailOfOmnibusVC::viewDidLoad() {
    GoodsDetailForMensVC::viewDidLoad();
    setupData();
}

void GoodsDetailOfOmnibusVC::setupData() {
    auto manager = std::make_shared<GoodsDetailOfOmnibusRM>();
    manager->setJid(jid_);
    manager->setGid(gid_);
    loadFromSource(manager, "精选集");
}
