/*
 * Loads the base screen first, then fills it through a GoodsDetailOfNineCellRM given copies of
 * fid_ and gid_, which must be set by then.
 */
#include "goods/detail/GoodsDetailOfNineCellVC.h"

#include "goods/detail/GoodsDetailOfNineCellRM.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoodsDetailOfNineCellVC, GoodsDetailForMensVC);

void GoodsDetailOfNineCellVC::viewDidLoad() {
    GoodsDetailForMensVC::viewDidLoad();
    setupData();
}

void GoodsDetailOfNineCellVC::setupData() {
    auto manager = std::make_shared<GoodsDetailOfNineCellRM>();
    manager->setFid(fid_);
    manager->setGid(gid_);
    loadFromSource(manager, "九宫格");
}
