/*
 * Runs a goddess's profile page on top of the common profile controller, supplying its header, its
 * table binding and a bottom bar. Who is looking decides the bar: a man gets share and chat, she
 * herself gets share alone, others get none. Sharing goes from the panel to a tag and then to the
 * share itself, with clicks and successes counted separately. Chat first asks for permission, and
 * only a granted request opens the conversation, follows her and counts as a success.
 */
#include "homes/GoddessProfileVC.h"

#include "account/ReplyScope.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatPermission.h"
#include "goods/detail/GoodsShare.h"
#include "homes/GoddessProfileHeaderView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/TableView.h"
#include "rewards/ShareView.h"
#include "shell/HttpRequestEngine.h"
#include "shell/QYStatisticManager.h"
#include "ui/GlobalConfig.h"
#include "ui/UIView_Frame.h"

SYS_REGISTER_CLASS(GoddessProfileVC, UserProfileVC);

namespace {

constexpr const char* kFollowPath = "/api/relation/follow";

// The title is set for both states, so it stays the same while the button is pressed.
std::shared_ptr<sys::Button> barButton(sys::Rect frame, sys::Color colour, const char* title) {
    auto button = std::make_shared<sys::Button>(frame);
    button->setBackgroundColor(colour);
    button->titleLabel()->setFont(sys::Font::system(14));
    button->setTitle(title, sys::ControlState::Normal);
    button->setTitle(title, sys::ControlState::Highlighted);
    return button;
}

}  // namespace

GoddessProfileVC::GoddessProfileVC() {
    setHideNavigationBar(false);
}

std::shared_ptr<UserProfileHeaderView> GoddessProfileVC::userHeaderView() {
    // The header starts without a user and takes just its width from the view.
    return GoddessProfileHeaderView::initWithUserInfo(nullptr, width(*view()));
}

void GoddessProfileVC::viewDidLoad() {
    UserProfileVC::viewDidLoad();
    setSupportPullDown(true);
    setSupportPullUp(true);
    // The cell and model are bound by class name before the first request, so the names must match
    // the classes exactly.
    bindTableCell("GoddessProfileCell", "GoddessProfileModel");
    requestData(0);
    setupBottomView();
}

void GoddessProfileVC::viewDidDisappear(bool animated) {
    UserProfileVC::viewDidDisappear(animated);
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

std::optional<HttpRequestTask> GoddessProfileVC::makeRequestTaskWithType(std::int64_t type) {
    return profilePageTask(type, kPath);
}

void GoddessProfileVC::setupBottomView() {
    const bool man = UserCenter::currentUserGender() == 1;
    // For everyone else the method ends here, leaving bottomView_ and both buttons null and the
    // table without the extra footer.
    if (!man && !(isOwnPage() && UserCenter::hasLogin())) return;
    const double w = width(*view());
    bottomView_ =
        std::make_shared<sys::View>(sys::Rect{0, height(*view()) - kBarHeight, w, kBarHeight});
    bottomView_->setBackgroundColor(sys::Color::whiteColor());
    // Keeps the bar at the bottom edge and at full width when the view is resized.
    bottomView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                     sys::AutoresizingFlexibleTopMargin);
    view()->addSubview(bottomView_);
    // The bar covers the end of the table; an empty footer of the same height lets the last row
    // scroll clear of it.
    tableView()->setTableFooterView(std::make_shared<sys::View>(sys::Rect{0, 0, w, kBarHeight}));
    auto line = std::make_shared<sys::View>(sys::Rect{0, 0, w, 0.5});
    line->setBackgroundColor(sys::Color::rgb255(197, 197, 197));
    bottomView_->addSubview(line);

    const std::weak_ptr<GoddessProfileVC> weakSelf =
        std::static_pointer_cast<GoddessProfileVC>(sys::sharedFrom(this));
    shareButton_ = barButton({10, 10, w - 20, kBarHeight - 20}, sys::Color::rgb255(0, 174, 230),
                             man ? "分享她的主页" : "分享我的主页");
    shareButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickedShare();
    });
    bottomView_->addSubview(shareButton_);
    if (!man) return;
    // The share button was built for the full width and now gives up half. At a width of 320 each
    // button is 145 wide: share from 10 to 155, chat from 165 to 310.
    setWidth(*shareButton_, (w - 30) / 2);
    sys::Rect chatFrame = shareButton_->frame();
    chatFrame.origin.x = right(*shareButton_) + 10;
    chatButton_ = barButton(chatFrame, sys::Color::rgb255(255, 100, 165), "私人订制");
    chatButton_->addTarget(weakSelf, sys::ControlEvent::TouchUpInside, [weakSelf](sys::Control&) {
        if (const auto self = weakSelf.lock()) self->onClickedChat();
    });
    bottomView_->addSubview(chatButton_);
}

sys::Value GoddessProfileVC::statisticsOfShownUser() const {
    const auto user = shownUser();
    // Without a loaded user the uid is sent as an empty string.
    return sys::Value::dictionary(
        {{"uid", GlobalConfig::convertToString(sys::Value(user ? user->userID() : ""))}});
}

void GoddessProfileVC::onClickedShare() {
    // A tap while the panel is open is neither counted nor opens it again. A closed panel may
    // still be held here, so its superview is what tells.
    if (sharePanel_ && sharePanel_->superview()) return;
    QYStatisticManager::requestToSubmitStatisticDataWithPath("show_share_click",
                                                             statisticsOfShownUser());
    const std::weak_ptr<GoddessProfileVC> weakSelf =
        std::static_pointer_cast<GoddessProfileVC>(sys::sharedFrom(this));
    GoodsShare::openPanel(sharePanel_, view(), [weakSelf](std::int64_t tag) {
        if (const auto self = weakSelf.lock()) self->shareWithTag(tag);
    });
    // The panel is read straight after openPanel, which takes the pointer by reference. Saving the
    // picture is not offered on this page.
    if (const auto& save = sharePanel_->downloadView()) save->setHidden(true);
}

void GoddessProfileVC::shareWithTag(std::int64_t tag) {
    const auto user = shownUser();
    // Taken before sharing starts, so the success is counted for the user shown at that moment
    // even if the page is gone by then.
    const sys::Value statistics = statisticsOfShownUser();
    // Tags never stand for copying, so every success here is a share worth counting.
    GoodsShare::share(ShareView::shareTypeOfTag(tag), user ? user->share_msg() : "",
                      user ? user->share_img() : "", user ? user->share_url() : "",
                      user ? user->share_title() : "", [statistics] {
                          QYStatisticManager::requestToSubmitStatisticDataWithPath(
                              "show_share_success", statistics);
                      });
}

void GoddessProfileVC::onClickedChat() {
    auto user = shownUser();
    if (!user) {
        // Before the profile has loaded, the page's own uid is enough to ask for permission.
        user = std::make_shared<UserInfo>();
        user->setUserID(uid());
    }
    const ReplyScope scope(this);
    const sys::Value statistics = statisticsOfShownUser();
    // The chat, the follow and the count are the asker's: once his session has ended, the
    // permission opens nothing for whoever is signed in then.
    ChatPermission::requestChatpermissionWithUser(*user, "1", [scope, user, statistics] {
        ChatPermission::chatWithUser(*user);
        // The follow needs the controller and is skipped when the scope no longer yields it. The
        // captured user is shared, so it outlives the page until the answer comes.
        if (const auto self = scope.owner()) self->requestForFollow(*user);
        QYStatisticManager::requestToSubmitStatisticDataWithPath("show_chat_success", statistics);
    });
    QYStatisticManager::requestToSubmitStatisticDataWithPath("show_chat_click", statistics);
}

// Sent alongside the chat and not waited for: nothing here reads the reply, so the chat does not
// depend on the follow succeeding.
void GoddessProfileVC::requestForFollow(const UserInfo& user) {
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kFollowPath, 0, 0,
        sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()},
                                {"uid", GlobalConfig::convertToString(sys::Value(user.userID()))}}),
        sys::sharedFrom(this), nullptr, nullptr);
}
