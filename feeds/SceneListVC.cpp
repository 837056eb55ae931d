/*
 * Sets up the scene feed screen: loading binds the cell and the model by name, then requests the
 * first page and registers for a reload on NOTI_SCENECHANGED.
 */
#include "feeds/SceneListVC.h"

#include "feeds/FeedsNotifications.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(SceneListVC, TNBaseTableViewController);

void SceneListVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    // The cell and model are bound before the first request, whose rows need them.
    initializeView();
    initializeData();
}

void SceneListVC::initializeView() {
    setTitle(kTitle);
    setSupportPullUp(true);
    setSupportPullDown(true);
    bindTableCellWithNibName("SceneListCell", "SceneListModel");
}

void SceneListVC::initializeData() {
    requestFirstPageAndReloadOn(NOTI_SCENECHANGED);
}
