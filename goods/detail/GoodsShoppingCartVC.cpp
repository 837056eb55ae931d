/*
 * Lists the goods a cart holds when the screen loads and lets the user toggle each one before
 * confirming. The list is filled once, so a goods taken out stays visible, unmarked, and can be
 * put back. A tap changes the cart, the cart posts its change, and the observer set up in
 * viewDidLoad refreshes the bottom bar. The cart has to be set before the view loads, because the
 * list and the bar are built from it there.
 */
#include "goods/detail/GoodsShoppingCartVC.h"

#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsListModel.h"
#include "goods/catalogue/GoodsPalette.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

SYS_REGISTER_CLASS(GoodsShoppingCartVC, GoodsDisplayListVC);

namespace {}  // namespace

GoodsShoppingCartVC::GoodsShoppingCartVC() {
    setCellName("GoodsSelectCell");
}

GoodsShoppingCartVC::~GoodsShoppingCartVC() {
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

void GoodsShoppingCartVC::viewDidLoad() {
    GoodsDisplayListVC::viewDidLoad();
    // The whole list comes from the cart in memory, so there is no further page to pull and
    // nothing to reload from a server.
    setSupportPullUp(false);
    setSupportPullDown(false);
    initializeData();
    if (cart_ && cart_->showBottomList()) createView();
    const std::weak_ptr<GoodsShoppingCartVC> weakSelf = sys::sharedFrom(this);
    // The notice carries no sender and is posted by any cart, so the refresh rereads this screen's
    // own cart. The weak pointer keeps the observer from holding the screen alive.
    sys::NotificationCenter::defaultCenter().addObserver(weakSelf, NOTI_GOODSSHOPINGCHANGED,
                                                         [weakSelf](const sys::Notification&) {
                                                             if (const auto self = weakSelf.lock())
                                                                 self->refreshBottomView();
                                                         });
}

void GoodsShoppingCartVC::initializeData() {
    setModelName("GoodsListModel");
    TNListModel::Items items;
    if (cart_) {
        // These are the cart's own stored records, not further copies; they arrive already marked
        // as selected.
        for (const auto& goods : cart_->shoppingCartList()) items.push_back(goods);
    }
    collectionViewModel()->setModelItemArray(std::move(items));
    reloadData();
}

void GoodsShoppingCartVC::createView() {
    const sys::ViewPtr root = view();
    const sys::Rect bounds = root->bounds();
    // The bar fills the bottom 60 points: in a view 320 wide and 568 high it starts at y 508. Its
    // middle is then (160, 30), which puts the 300 by 40 button at (10, 10).
    auto bar = std::make_shared<sys::View>(
        sys::Rect{0, bounds.height() - kBarHeight, bounds.width(), kBarHeight});
    bar->setBackgroundColor(sys::Color::whiteColor());
    // The flexible top margin keeps the bar at the bottom edge when the view changes height.
    bar->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin | sys::AutoresizingFlexibleWidth);
    root->addSubview(bar);
    const sys::Point middle{bar->bounds().width() / 2, kBarHeight / 2};

    bottomButton_ = sys::Button::withType(sys::ButtonType::Custom);
    bottomButton_->setFrame({middle.x - 150, middle.y - 20, 300, 40});
    const std::weak_ptr<GoodsShoppingCartVC> weakSelf = sys::sharedFrom(this);
    bottomButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickConfirm();
    });
    bar->addSubview(bottomButton_);

    auto title = std::make_shared<sys::Label>();
    title->setText(cart_ ? cart_->addButtonTitle().value_or("") : std::string());
    title->setTextColor(sys::Color::whiteColor());
    // Sizing comes before centring, since the centre places a frame whose size is already known.
    title->sizeToFit();
    title->setCenter({middle.x - 10, middle.y});
    // The caption lies above the button as a sibling; with interaction off, a tap on the words
    // still reaches the button.
    title->setUserInteractionEnabled(false);
    bar->addSubview(title);
    auto bag = std::make_shared<sys::ImageView>(sys::Image::named("item_goods_collection"));
    bag->setCenter({200, middle.y});
    bar->addSubview(bag);
    numLabel_ = std::make_shared<sys::Label>(sys::Rect{195, 20, 15, 12});
    numLabel_->setBackgroundColor(sys::Color::clear());
    numLabel_->setTextColor(goods_palette::kPink);
    numLabel_->setTextAlignment(sys::TextAlignment::Center);
    numLabel_->setFont(sys::Font::boldSystem(12));
    bar->addSubview(numLabel_);

    sys::Rect grid = collectionView()->frame();
    // The grid gives up the bar's height, otherwise its last row would end behind the bar.
    grid.size.height -= kBarHeight;
    collectionView()->setFrame(grid);
    refreshBottomView();
}

void GoodsShoppingCartVC::refreshBottomView() {
    // Without the bottom bar there is no button or count label to update; both are created
    // together in createView.
    if (!cart_ || !cart_->showBottomList() || !bottomButton_) return;
    const std::size_t picks = cart_->goodsCountOfShoppingCart();
    bottomButton_->setBackgroundColor(picks > 0 ? goods_palette::kPink
                                                : goods_palette::kDisabledGrey);
    // An empty cart can't be confirmed from here, although submitShoppingCart itself would accept
    // it.
    bottomButton_->setEnabled(picks > 0);
    numLabel_->setText(picks > 0 ? std::to_string(picks) : std::string());
}

void GoodsShoppingCartVC::onClickConfirm() {
    if (!cart_) return;
    cart_->submitShoppingCart();
    // Emptying the cart posts nothing: the bar and the marks follow the cart here, for a
    // delegate that leaves this screen open.
    markPicksOfCart();
    refreshBottomView();
}

void GoodsShoppingCartVC::markPicksOfCart() {
    for (const auto& item : collectionViewModel()->modelItemArray()) {
        // Items of another type are passed over and keep their state.
        if (const auto goods = std::dynamic_pointer_cast<GoodsItem>(item))
            goods->setIsSel(cart_->isGoodsInShoppingCart(goods));
    }
    collectionView()->reloadData();
}

void GoodsShoppingCartVC::TNBaseCollectionViewControllerModifyLayout(
    sys::CollectionViewFlowLayout& layout) {
    GoodsDisplayListVC::TNBaseCollectionViewControllerModifyLayout(layout);
    // The base layout is applied first, so that the cell size set here is the one that stays.
    layout.setItemSize(GoodsSelectCell::cellSize());
}

void GoodsShoppingCartVC::collectionViewInitWithCell(TNCollectionViewCell& cell,
                                                     const sys::IndexPath&) {
    if (auto* goodsCell = dynamic_cast<GoodsSelectCell*>(&cell)) {
        goodsCell->setDelegate(
            std::static_pointer_cast<GoodsSelectCellDelegate>(sys::sharedFrom(this)));
    }
}

void GoodsShoppingCartVC::goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) {
    if (!goods || !cart_) return;
    // The mark shows whether the cart holds the goods after the tap.
    goods->setIsSel(!cart_->isGoodsInShoppingCart(goods));
    collectionView()->reloadData();
    // The bar needs no call here, as the cart's change notice refreshes it.
    cart_->changedGoods(goods);
}
