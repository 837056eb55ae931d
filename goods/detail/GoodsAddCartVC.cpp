/*
 * Shows one pool of goods and turns taps into changes of the cart it was given. The opener sets
 * cart, model and type before the view loads, since viewDidLoad reads them for the bar, the first
 * request and the title. After that the cart holds the state: cells and bar are repainted from it
 * whenever NOTI_GOODSSHOPINGCHANGED arrives or a confirm empties it.
 */
#include "goods/detail/GoodsAddCartVC.h"

#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsPalette.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "goods/detail/GoodsShoppingCartVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "ui/GlobalConfig.h"
#include "ui/TNListModel.h"
#include "wardrobe/DressRoomModelItem.h"

SYS_REGISTER_CLASS(GoodsAddCartVC, GoodsDisplayListVC);

GoodsAddCartVC::GoodsAddCartVC() {
    // The name has to stay that of GoodsSelectCell: collectionViewInitWithCell casts to that
    // class, and a cell of another kind would get neither delegate nor mark.
    setCellName("GoodsSelectCell");
}

GoodsAddCartVC::~GoodsAddCartVC() {
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

void GoodsAddCartVC::viewDidLoad() {
    GoodsDisplayListVC::viewDidLoad();
    if (cart_ && cart_->showBottomList()) createView();
    requestData(0);
    if (model_ && !model_->title().empty()) {
        setTitle(model_->title() + "の试衣间");
    } else {
        setTitle(type_ == kShopType ? "我の男装店" : "我の收藏");
    }
    // Held weakly, because a strong capture in the notification centre would keep the screen alive
    // and its destructor, where the observer is removed, would not run.
    const std::weak_ptr<GoodsAddCartVC> weakSelf = sys::sharedFrom(this);
    sys::NotificationCenter::defaultCenter().addObserver(weakSelf, NOTI_GOODSSHOPINGCHANGED,
                                                         [weakSelf](const sys::Notification&) {
                                                             if (const auto self = weakSelf.lock())
                                                                 self->refreshView();
                                                         });
}

// The argument is passed on to pageTask, while the member type_ picks the pool. With type_ 1 no
// fid is sent; with type_ 0 and no model, fid goes out as an empty string.
std::optional<HttpRequestTask> GoodsAddCartVC::makeRequestTaskWithType(std::int64_t type) {
    if (type_ == kShopType) return pageTask(kShopPath, type, {});
    return pageTask(kRoomPath, type,
                    {{"fid", model_ ? GlobalConfig::convertToString(sys::Value(model_->id()))
                                    : std::string()}});
}

void GoodsAddCartVC::TNBaseCollectionViewControllerModifyLayout(
    sys::CollectionViewFlowLayout& layout) {
    GoodsDisplayListVC::TNBaseCollectionViewControllerModifyLayout(layout);
    layout.setItemSize(GoodsSelectCell::cellSize());
}

// Cells are reused, so the delegate and the mark are set again each time one is prepared.
void GoodsAddCartVC::collectionViewInitWithCell(TNCollectionViewCell& cell, const sys::IndexPath&) {
    auto* goodsCell = dynamic_cast<GoodsSelectCell*>(&cell);
    if (!goodsCell) return;
    goodsCell->setDelegate(
        std::static_pointer_cast<GoodsSelectCellDelegate>(sys::sharedFrom(this)));
    if (cart_) goodsCell->refreshSelectedStatusWithGoodsSHoppingcart(*cart_);
}

// Needs a cart: cart_ is used here unchecked, and viewDidLoad calls this after testing it.
void GoodsAddCartVC::createView() {
    const std::weak_ptr<GoodsAddCartVC> weakSelf = sys::sharedFrom(this);
    bar_ = GoodsPickingBar::install(
        view(), *collectionView(), cart_->addButtonTitle().value_or(""),
        [weakSelf](sys::Control&) {
            if (const auto self = weakSelf.lock()) self->onClickShoppingCart();
        },
        [weakSelf](sys::Control&) {
            if (const auto self = weakSelf.lock()) self->onClickConfirm();
        });
    refreshBottomView();
}

void GoodsAddCartVC::refreshBottomView() {
    // A single-pick cart has no bar, since createView did not run for it.
    if (cart_ && cart_->showBottomList()) bar_.refresh(cart_->goodsCountOfShoppingCart());
}

void GoodsAddCartVC::refreshView() {
    refreshBottomView();
    // Reloading sends the cells through collectionViewInitWithCell again, which takes their marks
    // from the cart.
    collectionView()->reloadData();
}

void GoodsAddCartVC::onClickConfirm() {
    if (!cart_) return;
    cart_->submitShoppingCart();
    // Emptying the cart posts nothing: the bar and the marks follow the cart here.
    refreshView();
}

void GoodsAddCartVC::onClickShoppingCart() {
    const auto navigator = navigationController();
    if (!navigator) return;
    auto review = sys::ViewController::make<GoodsShoppingCartVC>();
    review->setCart(cart_);
    navigator->pushViewController(review, true);
}

void GoodsAddCartVC::goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) {
    if (!goods || !cart_) return;
    if (cart_->showBottomList()) {
        // The flag is flipped before the cart is told: goods with isSel false reach changedGoods
        // with it true, and a second tap hands them over with false.
        goods->setIsSel(!goods->isSel());
        collectionView()->reloadData();
        cart_->changedGoods(goods);
        return;
    }
    // One tap picks: the goods goes in (never out, whatever the cart held) and is handed on.
    cart_->saveGoods(goods);
    cart_->submitShoppingCart();
}
