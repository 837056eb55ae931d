#include "goods/detail/GoodsDetailOfChatVC.h"

#include "account/UserInfo.h"
#include "chat/ChatNotifications.h"
#include "chat/ChatToolCode.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "ui/GlobalConfig.h"

SYS_REGISTER_CLASS(GoodsDetailOfChatVC, TNBaseViewController);

void GoodsDetailOfChatVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    initializeView();
}

std::vector<std::string> GoodsDetailOfChatVC::pickedGids() const {
    std::vector<std::string> ids;
    std::size_t start = 0;
    while (start <= gids_.size()) {
        const std::size_t comma = std::min(gids_.find(',', start), gids_.size());
        if (comma > start) ids.push_back(gids_.substr(start, comma - start));
        start = comma + 1;
    }
    return ids;
}

void GoodsDetailOfChatVC::initializeView() {
    setTitle(kTitle);
    view()->setBackgroundColor(sys::Color::rgb255(243, 243, 243));
    const std::weak_ptr<GoodsDetailOfChatVC> weakSelf = sys::sharedFrom(this);
    double y = 10;
    for (const std::string& gid : pickedGids()) {
        auto button = sys::View::make<sys::Button>(sys::Rect{20, y, 280, 40});
        button->setTitle("商品 " + gid);
        button->setTitleColor(sys::Color::black());
        button->setBackgroundColor(sys::Color::whiteColor());
        button->setAccessibilityIdentifier("goods" + gid);
        button->addTarget(weakSelf, sys::ControlEvent::TouchUpInside,
                          [weakSelf, gid](sys::Control&) {
                              if (const auto self = weakSelf.lock()) self->toggleLike(gid);
                          });
        view()->addSubview(button);
        likeButtons_.push_back(button);
        y += 50;
    }
    auto confirm = sys::View::make<sys::Button>(sys::Rect{20, y + 10, 280, 40});
    confirm->setTitle("选好了");
    confirm->setBackgroundColor(sys::Color::rgb255(255, 100, 165));
    confirm->setAccessibilityIdentifier("goodsConfirm");
    confirm->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickConfirm();
    });
    view()->addSubview(confirm);
}

void GoodsDetailOfChatVC::toggleLike(const std::string& gid) {
    const bool liked = !liked_.erase(gid);
    if (liked) liked_.insert(gid);
    if (cart_) {
        auto goods = std::make_shared<GoodsItem>();
        goods->setGid(gid);
        if (liked) {
            cart_->saveGoods(goods);
        } else {
            cart_->removeGoods(goods);
        }
    }
    for (const auto& button : likeButtons_) {
        const bool on = liked_.contains(button->accessibilityIdentifier().substr(5));
        button->setBackgroundColor(on ? sys::Color::rgb255(255, 220, 235)
                                      : sys::Color::whiteColor());
    }
}

void GoodsDetailOfChatVC::onClickConfirm() {
    if (cart_) {
        cart_->submitShoppingCart();
        return;
    }
    std::string goods;
    std::size_t count = 0;
    for (const std::string& gid : pickedGids()) {
        if (!liked_.contains(gid)) continue;
        goods += (goods.empty() ? "" : ",") + gid;
        ++count;
    }
    if (count == 0) {
        GlobalConfig::showAlertViewWithMessage(kNothingLiked, 0);
        return;
    }
    sys::NotificationCenter::defaultCenter().post(
        NOTI_TOOLS_WRITE_FINISH, nullptr,
        sys::Value::dictionary({{"tool", toString(ChatToolCode::LikedGoods)},
                                {"message", "我选完了，喜欢其中的" + std::to_string(count) + "件"},
                                {"goods", goods},
                                {"uid", goddess_ ? goddess_->userID() : std::string()}}));
    if (const auto navigator = navigationController()) navigator->popViewControllerAnimated(true);
}
