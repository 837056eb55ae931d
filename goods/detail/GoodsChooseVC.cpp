#include "goods/detail/GoodsChooseVC.h"

#include "account/UserInfo.h"
#include "goods/catalogue/GoodsCategory_second.h"
#include "goods/catalogue/GoodsDisplayView.h"
#include "goods/catalogue/GoodsFilterDisplayView.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/catalogue/GoodsPalette.h"
#include "goods/detail/GoodsChooseListModel.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "goods/detail/GoodsShoppingCartVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(GoodsChooseVC, GoodsListVC);

namespace {}  // namespace

GoodsChooseVC::GoodsChooseVC() {
    setModelName("GoodsChooseListModel");
}

GoodsChooseVC::~GoodsChooseVC() {
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

void GoodsChooseVC::setCart(std::shared_ptr<GoodsShoppingCart> cart) {
    cart_ = std::move(cart);
    if (const auto model = std::dynamic_pointer_cast<GoodsChooseListModel>(collectionViewModel())) {
        model->setCart(cart_);
    }
}

void GoodsChooseVC::viewDidLoad() {
    // The model marks each page's goods from the cart, the keyword list's first page too.
    setCart(cart_);
    GoodsListVC::viewDidLoad();
    if (cart_ && cart_->showBottomList()) createView();
    if (type() == kCategoryList) {
        requestForMensRequire();
        if (filterView())
            filterView()->setCustomerID(boyInfo() ? boyInfo()->userID() : std::string());
    }
    const std::weak_ptr<GoodsChooseVC> weakSelf = sys::sharedFrom(this);
    sys::NotificationCenter::defaultCenter().addObserver(weakSelf, NOTI_GOODSSHOPINGCHANGED,
                                                         [weakSelf](const sys::Notification&) {
                                                             if (const auto self = weakSelf.lock())
                                                                 self->refreshBottomView();
                                                         });
}

void GoodsChooseVC::showChooser() {
    if (displayView()) displayView()->viewShow(true, true);
}

void GoodsChooseVC::requestForMensRequire() {
    const std::string man = boyInfo() ? boyInfo()->userID() : std::string();
    if (man.empty()) {
        showChooser();
        return;
    }
    startloading();
    const std::weak_ptr<GoodsChooseVC> weakSelf = sys::sharedFrom(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kWantedCategoryPath, HttpRequestEngine::kGet, 0, sys::Value::dictionary({{"uid", man}}),
        shared_from_this(),
        [weakSelf](const auto&, const sys::Value& reply) {
            const auto self = weakSelf.lock();
            if (!self) return;
            self->endLoading();
            auto wanted = std::make_shared<GoodsCategory_second>();
            if (const auto data = GlobalConfig::convertToDictionary(reply["data"])) {
                wanted->initWithDictionary(*data);
            }
            if (!wanted->tid().empty() && !wanted->name().empty()) {
                self->goodsCategoryViewSelectedItem(wanted);
            } else {
                self->showChooser();
            }
        },
        [weakSelf](const auto&, const sys::Error&) {
            if (const auto self = weakSelf.lock()) {
                self->endLoading();
                self->showChooser();
            }
        });
}

void GoodsChooseVC::createView() {
    const sys::ViewPtr root = view();
    const sys::Rect bounds = root->bounds();
    auto bar = std::make_shared<sys::View>(
        sys::Rect{0, bounds.height() - kBarHeight, bounds.width(), kBarHeight});
    bar->setBackgroundColor(sys::Color::whiteColor());
    bar->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin | sys::AutoresizingFlexibleWidth);
    root->addSubview(bar);
    const std::weak_ptr<GoodsChooseVC> weakSelf = sys::sharedFrom(this);

    confirmButton_ = sys::Button::withType(sys::ButtonType::Custom);
    confirmButton_->setFrame({130, (kBarHeight - 40) / 2, 180, 40});
    const std::string title = cart_ ? cart_->addButtonTitle().value_or("") : std::string();
    confirmButton_->setTitle(title);
    confirmButton_->setTitle(title, sys::ControlState::Highlighted);
    confirmButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                              [weakSelf](sys::Control&) {
                                  if (const auto self = weakSelf.lock()) self->onClickConfirm();
                              });
    bar->addSubview(confirmButton_);

    lookButton_ = sys::Button::withType(sys::ButtonType::Custom);
    lookButton_->setFrame({10, 10, 110, 40});
    lookButton_->setBackgroundColor(goods_palette::kLookBlue);
    lookButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickShoppingCart();
    });
    bar->addSubview(lookButton_);

    const sys::Point centre = lookButton_->center();
    auto look = std::make_shared<sys::Label>();
    look->setText("查看");
    look->setTextColor(sys::Color::whiteColor());
    look->sizeToFit();
    look->setCenter({centre.x - 20, centre.y});
    look->setUserInteractionEnabled(false);
    bar->addSubview(look);
    auto bag = std::make_shared<sys::ImageView>(sys::Image::named("item_goods_collection"));
    bag->setBackgroundColor(sys::Color::clear());
    bag->setCenter({centre.x + 10, centre.y});
    bar->addSubview(bag);
    numLabel_ = std::make_shared<sys::Label>(sys::Rect{71, 20, 15, 12});
    numLabel_->setBackgroundColor(sys::Color::clear());
    numLabel_->setTextColor(goods_palette::kLookBlue);
    numLabel_->setTextAlignment(sys::TextAlignment::Center);
    numLabel_->setFont(sys::Font::boldSystem(12));
    bar->addSubview(numLabel_);

    sys::Rect grid = collectionView()->frame();
    grid.size.height -= kBarHeight;
    collectionView()->setFrame(grid);
    refreshBottomView();
    if (displayView()) root->bringSubviewToFront(displayView().get());
}

void GoodsChooseVC::refreshBottomView() {
    if (!confirmButton_ || !cart_) return;
    const std::size_t picks = cart_->goodsCountOfShoppingCart();
    const bool any = picks > 0;
    confirmButton_->setBackgroundColor(any ? goods_palette::kPink : goods_palette::kDisabledGrey);
    confirmButton_->setEnabled(any);
    lookButton_->setBackgroundColor(any ? goods_palette::kLookBlue : goods_palette::kDisabledGrey);
    lookButton_->setEnabled(any);
    numLabel_->setText(any ? std::to_string(picks) : std::string());
}

void GoodsChooseVC::onClickConfirm() {
    if (!cart_) return;
    cart_->submitShoppingCart();
    // Emptying the cart posts nothing: the bar and the marks follow the cart here.
    refreshMarksAndBar();
}

void GoodsChooseVC::refreshMarksAndBar() {
    if (!cart_) return;
    for (const auto& item : collectionViewModel()->modelItemArray()) {
        if (const auto goods = std::dynamic_pointer_cast<GoodsItem>(item)) {
            goods->setIsSel(cart_->isGoodsInShoppingCart(goods));
        }
    }
    collectionView()->reloadData();
    refreshBottomView();
}

void GoodsChooseVC::onClickShoppingCart() {
    auto review = std::make_shared<GoodsShoppingCartVC>();
    review->setCart(cart_);
    AppDelegate::pushOnRootNavigator(review);
}

void GoodsChooseVC::goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) {
    if (!goods || !cart_) return;
    if (cart_->showBottomList()) {
        goods->setIsSel(!goods->isSel());
        collectionView()->reloadData();
        cart_->changedGoods(goods);
    } else {
        cart_->changedGoods(goods);
        cart_->submitShoppingCart();
    }
}

void GoodsChooseVC::viewWillAppear(bool animated) {
    GoodsListVC::viewWillAppear(animated);
    // Back from the cart review, whose confirm may have emptied the cart.
    if (isViewLoaded()) refreshMarksAndBar();
}
