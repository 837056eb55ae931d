/*
 * Loads pages of posts into NineCell rows and turns a tap on a row's button into a cart
 * submission: each cell gets this controller as its delegate, and the cart handed in by setCart
 * carries the goods on.
 */
#include "feeds/NineCellListVC.h"

#include "feeds/NineCellModel.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(NineCellListVC, TNBaseTableViewController);

void NineCellListVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    initializeView();
    requestData(0);
}

void NineCellListVC::initializeView() {
    setTitle(kTitle);
    setSupportPullDown(true);
    setSupportPullUp(true);
    bindTableCell("NineCell", "NineCellListModel");
}

std::optional<HttpRequestTask> NineCellListVC::makeRequestTaskWithType(std::int64_t type) {
    return pageTask(kPath, type, {});
}

void NineCellListVC::tableViewInitWithCell(TNTableViewCell& cell, const sys::IndexPath&) {
    cell.setDelegate(weak_from_this());
}

void NineCellListVC::NineCellSelectAdvice(NineCell& cell) {
    const auto post = cell.post();
    if (!cart_ || !post) return;
    // Goods left from earlier are dropped first, or they would be submitted with this post's.
    cart_->cleanShoppingCart();
    for (const auto& goods : post->goodsArray()) cart_->saveGoods(goods);
    cart_->submitShoppingCart();
}
