/*
 * Drives the goddesses' home around a side panel, made once at load and faded in and out with the
 * screen, and a publishing pop-up, made on the first tap of the bar button. The pop-up's choice
 * comes back through delegate calls: one pushes the nine-cell publisher, the other opens the
 * fitting rooms with a cart, whose submit returns here and becomes a scene to publish. The
 * button's image follows the pop-up's observed state, not the tap.
 */
#include "homes/GoddessHomeVC.h"

#include <numbers>

#include "feeds/NineCellPubVC.h"
#include "feeds/SceneEditModelItem.h"
#include "feeds/SceneManageVC.h"
#include "feeds/SceneManager.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "homes/GoddessManagerView.h"
#include "homes/HomeIntroOverlay.h"
#include "homes/SidePanelRow.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "ui/GlobalConfig.h"
#include "ui/UIViewController_BarButtonItem.h"
#include "ui/UIView_Animation.h"
#include "wardrobe/GoddessDressRoomVC.h"

SYS_REGISTER_CLASS(GoddessHomeVC, HomeVC);

void GoddessHomeVC::viewDidLoad() {
    HomeVC::viewDidLoad();
    initializeView();
    if (GlobalConfig::isFirshShowIntroViewOfClass("GoddessHomeVC")) showIntrolView();
}

void GoddessHomeVC::initializeView() {
    // The screen keeps the button and the button keeps this handler, so a strong pointer here
    // would close a ring and the screen would never be freed.
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    const auto item = setBarButtonWithNormalImg(
        *this, "button_add", "button_add",
        [weakSelf](sys::Control&) {
            if (const auto self = std::static_pointer_cast<GoddessHomeVC>(weakSelf.lock()))
                self->onClickPub();
        },
        2);
    // Stays null when the bar item carries no sys::Button; turnPublishButton then has nothing to
    // turn.
    rightNavButton_ = item ? std::dynamic_pointer_cast<sys::Button>(item->customView()) : nullptr;
    sidePanel_.create();
}

void GoddessHomeVC::onClickPub() {
    if (!pubView_) {
        // The frame starts one full height above the view: with bounds of 320 by 480 its y is
        // -480, so the pop-up waits out of sight until viewShow brings it down.
        sys::Rect frame = view()->bounds();
        frame.origin.y -= frame.height();
        pubView_ = sys::Object::make<PubGoodsView>(frame);
        pubView_->setDireciton(QYAnimationView::kDown);
        pubView_->setDelegate(std::dynamic_pointer_cast<PubGoodsViewDelegate>(shared_from_this()));
        view()->addSubview(pubView_);
        const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
        // Registered only when the pop-up is made. Done on each tap, it would stack observers and
        // start several turns for one change.
        pubView_->showProperty().addObserver(
            shared_from_this(), [weakSelf](const bool&, const bool& shown) {
                if (const auto self = std::static_pointer_cast<GoddessHomeVC>(weakSelf.lock()))
                    self->turnPublishButton(shown);
            });
    }
    // Each tap asks for the opposite of the pop-up's present state, so the same button opens and
    // closes it.
    pubView_->viewShow(!pubView_->show(), true);
}

void GoddessHomeVC::turnPublishButton(bool shown) {
    if (!rightNavButton_ || !rightNavButton_->imageView()) return;
    constexpr double kQuarterTurn = std::numbers::pi / 4;
    constexpr double kTurnDuration = 0.2;
    // Opening turns the image from 0 to pi/4, closing from pi/4 back to 0.
    animationWithType(*rightNavButton_->imageView(), 2, shown ? 0.0 : kQuarterTurn,
                      shown ? kQuarterTurn : 0.0, kTurnDuration, false, nullptr);
}

void GoddessHomeVC::pubGoodsViewSystemSelected() {
    auto publishing = sys::ViewController::make<NineCellPubVC>();
    publishing->setPoint(pubView_ ? pubView_->point() : std::string());
    SidePanelRow::push(std::move(publishing));
}

void GoddessHomeVC::pubGoodsViewCollectionSelected() {
    // A new cart for each choice, so picks from an earlier visit do not carry over.
    cart_ = std::make_shared<GoodsShoppingCart>();
    cart_->setDelegate(std::dynamic_pointer_cast<GoodsShoppingCartDelegate>(shared_from_this()));
    cart_->setAddButtonTitle("添加");
    cart_->setShowBottomList(false);
    auto picking = sys::ViewController::make<GoddessDressRoomVC>();
    picking->setCart(cart_);
    SidePanelRow::push(std::move(picking));
}

void GoddessHomeVC::GoodsShoppingCartSubmit(const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    // A scene shows one goods: the first of the picks.
    if (goods.empty() || !goods.front()) return;
    const GoodsItem& first = *goods.front();
    auto scene = std::make_shared<SceneEditModelItem>();
    // The scene gets an item of its own with just these four values, so later changes to it leave
    // the cart's item alone.
    auto record = std::make_shared<GoodsItem>();
    record->setGid(first.gid());
    record->setImg(first.img());
    record->setPrice(first.priceText());
    record->setTitle(first.title());
    scene->setGoods(std::move(record));
    SidePanelRow::push(
        SceneManager::sceneManageWithModel(std::move(scene), SceneManageTypePublish));
}

void GoddessHomeVC::viewWillAppear(bool animated) {
    HomeVC::viewWillAppear(animated);
    sidePanel_.fadeTo(1);
}

void GoddessHomeVC::viewWillDisappear(bool animated) {
    HomeVC::viewWillDisappear(animated);
    sidePanel_.fadeTo(0);
}

void GoddessHomeVC::showLeftView() {
    sidePanel_.show();
}

void GoddessHomeVC::showIntrolView() {
    // Under the publish button on the right of the navigation bar.
    HomeIntroOverlay::show(kIntroImage, [](sys::Size overlay, sys::Size image) {
        // For an overlay 320 wide and an image of 200 by 100 this gives (220, 100).
        return sys::Point{overlay.width - image.width / 2, image.height / 2 + 50};
    });
}

std::shared_ptr<HomeManagerView> GoddessHomeVC::roleManagerView() const {
    return GoddessManagerView::sharedInstance();
}
