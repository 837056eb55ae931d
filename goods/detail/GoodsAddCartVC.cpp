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
    const std::weak_ptr<GoodsAddCartVC> weakSelf = sys::sharedFrom(this);
    sys::NotificationCenter::defaultCenter().addObserver(weakSelf, NOTI_GOODSSHOPINGCHANGED,
                                                         [weakSelf](const sys::Notification&) {
                                                             if (const auto self = weakSelf.lock())
                                                                 self->refreshView();
                                                         });
}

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

void GoodsAddCartVC::collectionViewInitWithCell(TNCollectionViewCell& cell, const sys::IndexPath&) {
    auto* goodsCell = dynamic_cast<GoodsSelectCell*>(&cell);
    if (!goodsCell) return;
    goodsCell->setDelegate(
        std::static_pointer_cast<GoodsSelectCellDelegate>(sys::sharedFrom(this)));
    if (cart_) goodsCell->refreshSelectedStatusWithGoodsSHoppingcart(*cart_);
}

void GoodsAddCartVC::createView() {
    const sys::ViewPtr root = view();
    const sys::Rect bounds = root->bounds();
    auto bar = std::make_shared<sys::View>(
        sys::Rect{0, bounds.height() - kBarHeight, bounds.width(), kBarHeight});
    bar->setBackgroundColor(sys::Color::whiteColor());
    bar->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin | sys::AutoresizingFlexibleWidth);
    root->addSubview(bar);
    const std::weak_ptr<GoodsAddCartVC> weakSelf = sys::sharedFrom(this);
    const double buttonY = (kBarHeight - 40) / 2;

    lookButton_ = sys::Button::withType(sys::ButtonType::Custom);
    lookButton_->setFrame({10, buttonY, 110, 40});
    lookButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickShoppingCart();
    });
    bar->addSubview(lookButton_);
    const sys::Point lookCentre = lookButton_->center();
    auto look = std::make_shared<sys::Label>();
    look->setText("查看");
    look->setTextColor(sys::Color::whiteColor());
    look->sizeToFit();
    look->setCenter({lookCentre.x - 20, lookCentre.y});
    look->setUserInteractionEnabled(false);
    bar->addSubview(look);
    auto bag = std::make_shared<sys::ImageView>(sys::Image::named("item_goods_collection"));
    bag->setBackgroundColor(sys::Color::clear());
    bag->setCenter({lookCentre.x + 10, lookCentre.y});
    bar->addSubview(bag);

    numLabel_ = std::make_shared<sys::Label>(sys::Rect{71, 20, 15, 12});
    numLabel_->setBackgroundColor(sys::Color::clear());
    numLabel_->setTextColor(goods_palette::kLookBlue);
    numLabel_->setTextAlignment(sys::TextAlignment::Center);
    numLabel_->setFont(sys::Font::boldSystem(12));
    bar->addSubview(numLabel_);

    confirmButton_ = sys::Button::withType(sys::ButtonType::Custom);
    confirmButton_->setFrame({130, buttonY, 180, 40});
    const std::string caption = cart_->addButtonTitle().value_or("");
    confirmButton_->setTitle(caption, sys::ControlState::Normal);
    confirmButton_->setTitle(caption, sys::ControlState::Highlighted);
    confirmButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                              [weakSelf](sys::Control&) {
                                  if (const auto self = weakSelf.lock()) self->onClickConfirm();
                              });
    bar->addSubview(confirmButton_);

    sys::Rect grid = collectionView()->frame();
    grid.size.height -= kBarHeight;
    collectionView()->setFrame(grid);
    refreshBottomView();
}

void GoodsAddCartVC::refreshBottomView() {
    if (!cart_ || !cart_->showBottomList() || !confirmButton_) return;
    const std::size_t picks = cart_->goodsCountOfShoppingCart();
    const bool any = picks > 0;
    confirmButton_->setBackgroundColor(any ? goods_palette::kPink : goods_palette::kDisabledGrey);
    confirmButton_->setEnabled(any);
    lookButton_->setBackgroundColor(any ? goods_palette::kLookBlue : goods_palette::kDisabledGrey);
    lookButton_->setEnabled(any);
    numLabel_->setText(any ? std::to_string(picks) : std::string());
}

void GoodsAddCartVC::refreshView() {
    refreshBottomView();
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
        goods->setIsSel(!goods->isSel());
        collectionView()->reloadData();
        cart_->changedGoods(goods);
        return;
    }
    // One tap picks: the goods goes in (never out, whatever the cart held) and is handed on.
    cart_->saveGoods(goods);
    cart_->submitShoppingCart();
}
