/*
 * Shows the collected goods page by page and lets the user add more. Loading the view builds the
 * add button, asks for the first page and subscribes to the add and delete notifications. The
 * button opens the picking screen with a fresh cart, whose confirm comes back through
 * GoodsShoppingCartSubmit. A successful add empties that cart, posts the add notification, which
 * leads to refreshView, and then returns to this screen.
 */
#include "goods/catalogue/GoddessCollectionListVC.h"

#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "goods/detail/RequestManagerOfCollection.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/CollectionView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/NavigationController.h"
#include "shell/AppDelegate.h"
#include "ui/GlobalConfig.h"
#include "wardrobe/GoddessDressRoomVC.h"

SYS_REGISTER_CLASS(GoddessCollectionListVC, GoodsDisplayListEditVC);

GoddessCollectionListVC::~GoddessCollectionListVC() {
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

void GoddessCollectionListVC::viewDidLoad() {
    GoodsDisplayListEditVC::viewDidLoad();
    initializeView();
    initializeData();
}

void GoddessCollectionListVC::initializeView() {
    setTitle(kTitle);
    const auto image = sys::Image::named("button_add_circle");
    addButton_ = sys::Button::withType(sys::ButtonType::Custom);
    addButton_->setImage(image, sys::ControlState::Normal);
    addButton_->setImage(image, sys::ControlState::Highlighted);
    addButton_->sizeToFit();
    const sys::Rect bounds = view()->bounds();
    const double width = addButton_->frame().width();
    // The width stands in for the height, so this needs sizeToFit first. In a view 480 high, a
    // button 60 wide and 60 high is centred at 430 and ends 20 above the bottom.
    addButton_->setCenter({bounds.width() / 2, bounds.height() - 20 - width / 2});
    addButton_->setAutoresizingMask(sys::AutoresizingFlexibleTopMargin |
                                    sys::AutoresizingFlexibleLeftMargin |
                                    sys::AutoresizingFlexibleRightMargin);
    // The screen owns the button, so a strong capture in its handler would keep both alive for
    // good.
    const std::weak_ptr<GoddessCollectionListVC> weakSelf = sys::sharedFrom(this);
    addButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickAdd();
    });
    view()->addSubview(addButton_);
}

void GoddessCollectionListVC::initializeData() {
    requestData(0);
    const std::weak_ptr<GoddessCollectionListVC> weakSelf = sys::sharedFrom(this);
    for (const char* name : {NOTI_GOODS_COLLECTION_DELETE, NOTI_GOODS_COLLECTION_ADD}) {
        sys::NotificationCenter::defaultCenter().addObserver(
            weakSelf, name, [weakSelf](const sys::Notification&) {
                if (const auto self = weakSelf.lock()) self->refreshView();
            });
    }
}

std::optional<HttpRequestTask> GoddessCollectionListVC::makeRequestTaskWithType(std::int64_t type) {
    return pageTask(kPath, type, {});
}

void GoddessCollectionListVC::refreshView() {
    const auto navigator = navigationController();
    // Without a navigator the list reloads, as nothing then shows that this screen is on top.
    if (navigator && navigator->topViewController().get() == this) return;
    requestData(0);
    collectionView()->setContentOffset({0, 0});
}

void GoddessCollectionListVC::onClickAdd() {
    // Each press starts with an empty cart, so picks left over from an earlier visit are not
    // carried along.
    cart_ = std::make_shared<GoodsShoppingCart>();
    cart_->setDelegate(std::static_pointer_cast<GoodsShoppingCartDelegate>(sys::sharedFrom(this)));
    cart_->setShowBottomList(true);
    cart_->setAddButtonTitle(std::string("收藏"));
    // The picks stay in the cart until the service collected them.
    cart_->setIsCleanCartWhenSubmit(false);
    auto hub = sys::ViewController::make<GoddessDressRoomVC>();
    hub->setCart(cart_);
    AppDelegate::pushOnRootNavigator(hub);
}

void GoddessCollectionListVC::GoodsShoppingCartSubmit(
    const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    // One add per confirm: the picks stay in the cart while the add is on its way, and a
    // second press of any confirm meanwhile would send them again.
    if (goods.empty() || adding_) return;
    adding_ = true;
    const std::weak_ptr<GoddessCollectionListVC> weakSelf = sys::sharedFrom(this);
    // The answer must empty the cart the picks came from, and cart_ may point to a newer one by
    // then.
    const std::weak_ptr<GoodsShoppingCart> weakCart = cart_;
    RequestManagerOfCollection::requestForAddGoodsToCollectionWithGoodsID(
        GoodsItem::gidListOfGoodsArray(goods), "", "", "",
        [weakSelf, weakCart](bool success, const std::optional<sys::Error>& error) {
            // Cleared before the result is looked at, so that a failed add can be confirmed again.
            if (const auto self = weakSelf.lock()) self->adding_ = false;
            if (!success) {
                GlobalConfig::showAlertViewWithMessage(error ? error->domain : std::string(), 0);
                return;
            }
            if (const auto cart = weakCart.lock()) cart->cleanShoppingCart();
            // Posted before the pop: refreshView does nothing while this screen is on top, so
            // after the pop the new goods would not be loaded. The cart and the notification are
            // handled even if this screen is gone; only the pop needs it.
            sys::NotificationCenter::defaultCenter().post(NOTI_GOODS_COLLECTION_ADD);
            const auto self = weakSelf.lock();
            const auto navigator = self ? self->navigationController() : nullptr;
            if (navigator) navigator->popToViewController(self, true);
        });
}
