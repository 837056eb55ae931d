/*
 * Shows the picked goods, notes whether a like changed and posts the liked ones to the chat as a
 * notification. The confirm button reads the cart and posts itself, while the panel's button
 * submits the cart and posts in GoodsShoppingCartSubmit. Both check likesOnTheirWay() first: above
 * zero, the press is kept in waiting_, and likeAnswered runs it again once the count is back to
 * zero. The ids and the goddess have to be set before the view loads, because setupData copies
 * them into the request manager.
 */
#include "goods/detail/GoodsDetailOfChatVC.h"

#include <utility>

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatNotifications.h"
#include "chat/ChatToolCode.h"
#include "goods/catalogue/GoodsItem.h"
#include "goods/detail/GoodsDetailOfChatRM.h"
#include "goods/detail/GoodsShoppingCart.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "shell/TavikManager.h"
#include "ui/GlobalConfig.h"
#include "ui/UIViewController_BarButtonItem.h"

SYS_REGISTER_CLASS(GoodsDetailOfChatVC, GoodsDetailForMensVC);

namespace {

constexpr std::int64_t kConfirmOnTheLeft = 1;

}  // namespace

GoodsDetailOfChatVC::GoodsDetailOfChatVC() {
    setIsHiddenUserinfoView(true);
}

void GoodsDetailOfChatVC::viewDidLoad() {
    GoodsDetailForMensVC::viewDidLoad();
    setupData();
    if (UserCenter::currentUserGender() == 1) TavikManager::addEventWithID("sp_4");
    // The handler holds the screen weakly, so the button does not keep its own screen alive.
    const std::weak_ptr<GoodsDetailOfChatVC> weakSelf = sys::sharedFrom(this);
    setBarButtonWithText(
        *this, "确定",
        [weakSelf](sys::Control&) {
            if (const auto self = weakSelf.lock()) self->onClickConfirm();
        },
        kConfirmOnTheLeft);
}

void GoodsDetailOfChatVC::setupData() {
    auto manager = std::make_shared<GoodsDetailOfChatRM>();
    manager->setGids(gids_);
    manager->setGoddessUid(goddess_ ? goddess_->userID() : std::string());
    manager->setSourceType(goodsSource());
    manager->setDelegate(
        std::static_pointer_cast<GoodsDetailOfChatRMDelegate>(sys::sharedFrom(this)));
    requestDataWithRequestManager(manager);
}

std::string GoodsDetailOfChatVC::goodsSource() const {
    return sourceType_.empty() ? kChatSource : sourceType_;
}

std::shared_ptr<UserInfo> GoodsDetailOfChatVC::adviceGoddess() const {
    if (goddess_ && !goddess_->userID().empty()) return goddess_;
    return GoodsDetailForMensVC::adviceGoddess();
}

// Likes and unlikes both set the flag and nothing here clears it: liking a goods and then unliking
// it still counts as a change.
void GoodsDetailOfChatVC::addGoodsSuccess(const std::shared_ptr<GoodsItem>&) {
    isChanged_ = true;
}

void GoodsDetailOfChatVC::removeGoodsSuccess(const std::shared_ptr<GoodsItem>&) {
    isChanged_ = true;
}

void GoodsDetailOfChatVC::likeAnswered() {
    if (likesOnTheirWay() > 0) return;
    // waiting_ is emptied before the press runs and both tests look at the copy, so one remembered
    // press runs one handler.
    const Waiting waiting = std::exchange(waiting_, Waiting::Nothing);
    if (waiting == Waiting::Confirm) onClickConfirm();
    if (waiting == Waiting::GoddessAdvice) onClickGoddessAdvice();
}

void GoodsDetailOfChatVC::postAnswer(const std::vector<std::shared_ptr<GoodsItem>>& liked) const {
    sys::NotificationCenter::defaultCenter().post(
        NOTI_TOOLS_WRITE_FINISH, nullptr,
        sys::Value::dictionary(
            {{"tool", toString(ChatToolCode::LikedGoods)},
             {"message", "我选完了，喜欢其中的" + std::to_string(liked.size()) + "件"},
             {"goods", GoodsItem::gidListOfGoodsArray(liked)},
             {"uid", goddess_ ? goddess_->userID() : std::string()}}));
}

void GoodsDetailOfChatVC::onClickConfirm() {
    // The answer tells what he likes: a like still on its way is waited for.
    if (likesOnTheirWay() > 0) {
        waiting_ = Waiting::Confirm;
        return;
    }
    waiting_ = Waiting::Nothing;
    const auto liked = cart()->shoppingCartList();
    const auto navigator = navigationController();
    if (!liked.empty()) {
        // With likes that did not change nothing is posted, yet the screen is left all the same.
        if (isChanged_) postAnswer(liked);
        if (navigator) navigator->popViewControllerAnimated(true);
        return;
    }
    // With nothing liked he is asked first, and "返回" leaves without a post even if he has just
    // unliked something. The alert's button holds the navigator weakly so as not to keep it alive.
    const std::weak_ptr<sys::NavigationController> weakNavigator = navigator;
    std::make_shared<sys::AlertView>("", kLeaveUnseen,
                                     sys::AlertButton{"返回",
                                                      [weakNavigator] {
                                                          if (const auto n = weakNavigator.lock())
                                                              n->popViewControllerAnimated(true);
                                                      }},
                                     std::vector<sys::AlertButton>{{"再看看", {}}})
        ->show();
}

void GoodsDetailOfChatVC::onClickGoddessAdvice() {
    hideFavGoodsView();
    // The answer tells what the service took: an untick or a like on its way is waited for.
    if (likesOnTheirWay() > 0) {
        waiting_ = Waiting::GoddessAdvice;
        return;
    }
    waiting_ = Waiting::Nothing;
    cart()->submitShoppingCart();
}

void GoodsDetailOfChatVC::GoodsShoppingCartSubmit(
    const std::vector<std::shared_ptr<GoodsItem>>& goods) {
    if (goods.empty()) {
        GlobalConfig::showAlertViewWithMessage(kNothingLiked, 0);
        return;
    }
    // isChanged_ is not asked here: this button answers even when the likes are as they were.
    postAnswer(goods);
    const auto navigator = navigationController();
    if (!navigator) return;
    const auto stack = navigator->viewControllers();
    // The target is the screen right under this one, even with others on top: in a stack of chat,
    // review and a third screen, i is 1 and stack[0] is shown. The root has nothing below it, so
    // the search starts at 1.
    for (std::size_t i = 1; i < stack.size(); ++i) {
        if (stack[i].get() == this) {
            navigator->popToViewController(stack[i - 1], true);
            return;
        }
    }
}
