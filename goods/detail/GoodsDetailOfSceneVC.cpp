/*
 * Loads the base screen first, then fills it through a GoodsDetailOfSceneRM given sid_ and
 * showAllScene_, which must be set by then.
 */
#include "goods/detail/GoodsDetailOfSceneVC.h"

#include "goods/detail/GoodsDetailOfSceneRM.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(GoodsDetailOfSceneVC, GoodsDetailForMensVC);

void GoodsDetailOfSceneVC::viewDidLoad() {
    GoodsDetailForMensVC::viewDidLoad();
    setupData();
}

void GoodsDetailOfSceneVC::setupData() {
    auto manager = std::make_shared<GoodsDetailOfSceneRM>();
    manager->setSid(sid_);
    manager->setShowAllScene(showAllScene_);
    loadFromSource(manager, "场景");
}
