/*
 * Shows liked scenes in a grid whose cell and model are chosen by name in the constructor. Loading
 * the view sets the title and asks for the first page; makeRequestTaskWithType describes that
 * request, and a tap on an item pushes the scene's detail.
 */
#include "homes/MyFavoriteVC.h"

#include "feeds/SceneDetailOfGoddessVC.h"
#include "homes/FavoriteItem.h"
#include "platform/uikit/ClassRegistry.h"
#include "shell/AppDelegate.h"

SYS_REGISTER_CLASS(MyFavoriteVC, TNBaseCollectionViewController);

MyFavoriteVC::MyFavoriteVC() {
    setCellName("FavoriteCell");
    setModelName("MyFavoriteModel");
}

void MyFavoriteVC::viewDidLoad() {
    TNBaseCollectionViewController::viewDidLoad();
    // setUid must come before the view loads, as the title is chosen only here.
    setTitle(uid_.empty() ? "我喜欢的" : "他喜欢的");
    setSupportPullDown(true);
    setSupportPullUp(true);
    requestData(0);
}

void MyFavoriteVC::TNBaseCollectionViewControllerModifyLayout(
    sys::CollectionViewFlowLayout& layout) {
    layout.setSectionInset({0, 10, 0, 10});
    layout.setMinimumLineSpacing(6);
    layout.setMinimumInteritemSpacing(6);
    // Three cells fill a width of 320: 10 + 3 × 96 + 2 × 6 + 10.
    layout.setItemSize({96, 215});
}

std::optional<HttpRequestTask> MyFavoriteVC::makeRequestTaskWithType(std::int64_t type) {
    HttpRequestTask task;
    task.requestUrl = kPath;
    task.params = std::make_shared<sys::Dictionary>();
    if (!uid_.empty()) task.params->set("uid", sys::Value(uid_));
    task.observer = weak_from_this();
    task.requestType = type;
    return task;
}

void MyFavoriteVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                         const sys::IndexPath&) {
    const auto scene = std::dynamic_pointer_cast<FavoriteItem>(item);
    if (!scene) return;
    auto detail = sys::ViewController::make<SceneDetailOfGoddessVC>();
    detail->setSid(scene->sid());
    AppDelegate::pushOnRootNavigator(detail);
}
