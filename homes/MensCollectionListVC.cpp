#include "homes/MensCollectionListVC.h"

#include "account/UserCenter.h"
#include "goods/catalogue/TJGoodsItem.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "homes/GoodsCollectionCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "shell/TavikManager.h"

SYS_REGISTER_CLASS(MensCollectionListVC, GoodsDisplayListEditVC);

MensCollectionListVC::MensCollectionListVC() {
    setModelName("TJGoodsListModel");
    setCellName("GoodsCollectionCell");
}

MensCollectionListVC::~MensCollectionListVC() {
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void MensCollectionListVC::viewDidLoad() {
    GoodsDisplayListEditVC::viewDidLoad();
    initializeView();
}

void MensCollectionListVC::initializeView() {
    setTitle(kTitle);
    // A tab's root: the tab bar leaves it, never a back button or a right swipe.
    navigationItem()->setHidesBackButton(true);
    navigationItem()->setLeftBarButtonItems({});
    setEnableRightSwipe(false);
    const std::weak_ptr<MensCollectionListVC> weakSelf =
        std::static_pointer_cast<MensCollectionListVC>(sys::sharedFrom(this));
    sys::NotificationCenter::defaultCenter().addObserver(static_cast<const void*>(this),
                                                         NOTI_GOODS_COLLECTION_DELETE,
                                                         [weakSelf](const sys::Notification&) {
                                                             if (const auto self = weakSelf.lock())
                                                                 self->refreshView();
                                                         });
}

void MensCollectionListVC::TNBaseCollectionViewControllerModifyLayout(
    sys::CollectionViewFlowLayout& layout) {
    layout.setSectionInset({10, 10, 45, 10});
    layout.setItemSize(GoodsCollectionCell::cellSize());
}

std::optional<HttpRequestTask> MensCollectionListVC::makeRequestTaskWithType(std::int64_t type) {
    return pageTask(kPath, type, {{"uid", UserCenter::currentUserID()}});
}

void MensCollectionListVC::refreshView() {
    const auto navigation = navigationController();
    if (navigation && navigation->topViewController().get() == this) return;
    requestData(0);
    if (collectionView()) collectionView()->setContentOffset({0, 0});
}

void MensCollectionListVC::TNBaseTableViewControllerItemSelected(
    const std::shared_ptr<TNModelItem>& item, const sys::IndexPath& indexPath) {
    const auto goods = std::dynamic_pointer_cast<TJGoodsItem>(item);
    if (!goods) return;
    if (UserCenter::currentUserGender() == 1) {
        TavikManager::addEventWithID(goods->source() == "2" ? "choose_fitting_click"
                                                            : "product_fitting_click");
    }
    GoodsDisplayListEditVC::TNBaseTableViewControllerItemSelected(item, indexPath);
}
