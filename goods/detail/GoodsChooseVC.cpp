/*
 * Joins the catalogue list to the cart of its opener. viewDidLoad hands the cart to the model,
 * adds the bar for a multi-pick cart and, for a category list, asks the service which category to
 * open. Marks are kept in the goods' isSel flags: the model sets them when a page is parsed, a tap
 * in a multi-pick cart flips one, and refreshMarksAndBar rewrites them after the cart may have
 * changed elsewhere.
 */
#include "goods/detail/GoodsChooseVC.h"

#include "account/ReplyScope.h"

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
    // setCart casts to this class; with another model the cart would not reach the list and pages
    // would come unmarked.
    setModelName("GoodsChooseListModel");
}

GoodsChooseVC::~GoodsChooseVC() {
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

// While there is no model yet the cart is just kept, and viewDidLoad calls this again. Passing
// cart_ itself works because the parameter is a copy.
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
    // Updates the count alone: a tap has already flipped its goods' flag, and changes made in the
    // cart review are picked up by viewWillAppear.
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

// Ends in one of two ways: the man's wanted category is selected as if it had been tapped, or the
// chooser opens. With no man known there is nothing to ask, so the chooser opens at once.
void GoodsChooseVC::requestForMensRequire() {
    const std::string man = boyInfo() ? boyInfo()->userID() : std::string();
    if (man.empty()) {
        showChooser();
        return;
    }
    // Both callbacks call endLoading before anything else, so the loading state ends on success
    // and on failure.
    startloading();
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kWantedCategoryPath, HttpRequestEngine::kGet, 0, sys::Value::dictionary({{"uid", man}}),
        shared_from_this(),
        [scope](const auto&, const sys::Value& reply) {
            // The owner is looked up when the reply arrives; if there is none, the reply is
            // dropped.
            const auto self = scope.owner();
            if (!self) return;
            self->endLoading();
            auto wanted = std::make_shared<GoodsCategory_second>();
            if (const auto data = GlobalConfig::convertToDictionary(reply["data"])) {
                wanted->initWithDictionary(*data);
            }
            // Both fields are needed: a reply with a tid but an empty name opens the chooser, as
            // does one whose data is no dictionary.
            if (!wanted->tid().empty() && !wanted->name().empty()) {
                self->goodsCategoryViewSelectedItem(wanted);
            } else {
                self->showChooser();
            }
        },
        [scope](const auto&, const sys::Error&) {
            if (const auto self = scope.owner()) {
                self->endLoading();
                self->showChooser();
            }
        });
}

void GoodsChooseVC::createView() {
    const std::weak_ptr<GoodsChooseVC> weakSelf = sys::sharedFrom(this);
    bar_ = GoodsPickingBar::install(
        view(), *collectionView(), cart_ ? cart_->addButtonTitle().value_or("") : std::string(),
        [weakSelf](sys::Control&) {
            if (const auto self = weakSelf.lock()) self->onClickShoppingCart();
        },
        [weakSelf](sys::Control&) {
            if (const auto self = weakSelf.lock()) self->onClickConfirm();
        });
    refreshBottomView();
    // The bar is installed after the chooser was made and would lie over it, so the chooser is
    // brought forward again.
    if (displayView()) view()->bringSubviewToFront(displayView().get());
}

void GoodsChooseVC::refreshBottomView() {
    // Also reached with a single-pick cart, when install has not run and bar_ is still as
    // constructed.
    if (cart_) bar_.refresh(cart_->goodsCountOfShoppingCart());
}

void GoodsChooseVC::onClickConfirm() {
    if (!cart_) return;
    cart_->submitShoppingCart();
    // Emptying the cart posts nothing: the bar and the marks follow the cart here.
    refreshMarksAndBar();
}

void GoodsChooseVC::refreshMarksAndBar() {
    if (!cart_) return;
    // Same rule as GoodsChooseListModel::parseData, applied to goods already loaded. The flags
    // come before the reload so that the cells are drawn from the new values.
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
    // The review works on this same cart; returning from it runs viewWillAppear, which brings the
    // marks up to date.
    review->setCart(cart_);
    AppDelegate::pushOnRootNavigator(review);
}

void GoodsChooseVC::goodsCellSelectedItem(const std::shared_ptr<GoodsItem>& goods) {
    if (!goods || !cart_) return;
    // With a multi-pick cart the flag is flipped and the goods wait for the confirm button. A
    // single-pick cart has no bar, so the goods are submitted at once and their flag is not
    // touched here.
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
