/*
 * Loads the goddess's published goods page by page into a two-way scrolling grid and opens the
 * scene of a tapped one. The constructor names the cell and model classes, and viewDidLoad asks
 * for the first page and starts listening for scene changes. Refreshes, next pages and reloads
 * after a change all get their request from makeRequestTaskWithType, which tells them apart by
 * type.
 */
#include "wardrobe/GoddessGoodsVC.h"

#include "feeds/FeedsNotifications.h"
#include "feeds/SceneDetailOfGoddessVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/CollectionViewFlowLayout.h"
#include "platform/uikit/NavigationController.h"
#include "ui/TNListModel.h"
#include "wardrobe/GoddessGoodsItem.h"
#include "wardrobe/GoddessGoodsItemView.h"

SYS_REGISTER_CLASS(GoddessGoodsVC, TNBaseViewController);

namespace {

// Posted when one of her scenes was deleted.

}  // namespace

// Both classes are given by name and must be registered under exactly these names.
GoddessGoodsVC::GoddessGoodsVC() {
    setCellName("GoddessGoodsItemView");
    setModelName("GoddessGoodModel");
    setTitle(kTitle);
}

void GoddessGoodsVC::viewDidLoad() {
    TNBaseCollectionViewController::viewDidLoad();
    setTitle(kTitle);
    setSupportPullUp(true);
    setSupportPullDown(true);
    requestData(0);
    // The observer and its handler hold the screen weakly, so listening does not keep a closed
    // shop alive.
    sys::NotificationCenter::defaultCenter().addObserver(
        weak_from_this(), NOTI_SCENECHANGED,
        [weakSelf = weak_from_this()](const sys::Notification&) {
            if (const auto self = std::static_pointer_cast<GoddessGoodsVC>(weakSelf.lock()))
                self->sceneChanged();
        });
}

// A refresh sends no cursor; a next page sends one only while more pages exist.
std::optional<HttpRequestTask> GoddessGoodsVC::makeRequestTaskWithType(std::int64_t type) {
    sys::Dictionary params;
    const auto& model = collectionViewModel();
    // Type 1 is a next page. After a reply with the cursor "s2" it sends "s2"; after one with "0"
    // no more pages exist and nothing is sent.
    if (type == 1 && model->hasMoreData()) params.set("nextpage", model->nextPage());
    HttpRequestTask task;
    task.requestUrl = kPath;
    task.params = std::make_shared<sys::Dictionary>(std::move(params));
    task.observer = weak_from_this();
    task.requestType = type;
    return task;
}

void GoddessGoodsVC::TNBaseCollectionViewControllerModifyLayout(
    sys::CollectionViewFlowLayout& layout) {
    // Two cells in a row need 10 + 145 + 6 + 145 + 10 = 316 points, which fits a width of 320.
    layout.setSectionInset({10, 10, 10, 10});
    layout.setMinimumInteritemSpacing(6);
    layout.setItemSize(GoddessGoodsItemView::cellSize());
}

void GoddessGoodsVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                           const sys::IndexPath&) {
    const auto goods = std::dynamic_pointer_cast<GoddessGoodsItem>(item);
    const auto navigator = navigationController();
    // Without a navigation controller there is nowhere to push, so the tap does nothing.
    if (!goods || !navigator) return;
    auto detail = sys::ViewController::make<SceneDetailOfGoddessVC>();
    detail->setSid(goods->productID());
    navigator->pushViewController(detail, true);
}

void GoddessGoodsVC::sceneChanged() {
    requestData(0);
}
