/*
 * Shows a paged list of goddesses as a collection whose first row is a large cell and whose other
 * rows are small ones, and starts the flows behind its bar button. Loading sets up the bar and the
 * cell classes, then requests the first page; later pages are requested while cells are being
 * built near the end of what is loaded. The signed-in gender picks the bar button: search for a
 * man, a request to be listed for a goddess. That request runs in steps: a check on the service,
 * an alert that depends on its status, then either the service chat or her own profile.
 */
#include "feeds/RankListVC.h"

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "feeds/CustomerServiceChat.h"
#include "feeds/RankCell.h"
#include "feeds/RankLargeCell.h"
#include "homes/GoddessManagerView.h"
#include "homes/GoddessProfileVC.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/CollectionViewFlowLayout.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/NavigationItem.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/QYStatisticManager.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"
#include "ui/TNListModel.h"
#include "ui/UIViewController_BarButtonItem.h"
#include "ui/WhileAlive.h"

SYS_REGISTER_CLASS(RankListVC, TNBaseViewController);

namespace {

// The reuse identifiers tie registration to dequeuing: a cell class registered under one name has
// to be asked for by the same name in cellForItemAtIndexPath.
constexpr const char* kLargeCell = "RankLargeCell";
constexpr const char* kCell = "RankCell";

}  // namespace

RankListVC::RankListVC() {
    setModelName("PeoplesListModel");
}

void RankListVC::viewDidLoad() {
    TNBaseCollectionViewController::viewDidLoad();
    initializeView();
    // Comes last, so the title, the bar and the cell classes are in place before a reply can fill
    // the list. Type 0 asks for the list from its start, while cellForItemAtIndexPath uses 1 for
    // the following page.
    requestData(0);
}

void RankListVC::initializeView() {
    setTitle(kTitle);
    // A tab's root: the tab bar leaves it, never a back button or a right swipe.
    navigationItem()->setHidesBackButton(true);
    setEnableRightSwipe(false);
    // Gender 0 is a goddess and 1 a man. Another value gets no bar button, yet the list still
    // loads for it.
    const std::int64_t gender = UserCenter::currentUserGender();
    if (gender == 0) {
        setBarButtonWithNormalImg(*this, "btn_request", "btn_request",
                                  whileAlive<RankListVC>(weak_from_this(),
                                                         [](RankListVC& self, sys::Control&) {
                                                             self.requestForDisplay();
                                                         }),
                                  2);
    } else if (gender == 1) {
        setBarButtonWithNormalImg(
            *this, "icon_search_50", std::nullopt,
            whileAlive<RankListVC>(weak_from_this(),
                                   [](RankListVC& self, sys::Control&) { self.onClickedSearch(); }),
            2);
    }
    setSupportPullUp(true);
    setSupportPullDown(true);
    // Both classes must be registered before the first layout, since cellForItemAtIndexPath
    // dequeues by these identifiers.
    collectionView()->registerClass<RankLargeCell>(kLargeCell);
    collectionView()->registerClass<RankCell>(kCell);
}

std::optional<HttpRequestTask> RankListVC::makeRequestTaskWithType(std::int64_t type) {
    return pageTask(kPath, type, sys::Dictionary{{"token", UserCenter::currentUserAccessToken()}});
}

void RankListVC::TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) {
    layout.setSectionInset({0, 0, 45, 0});
    // With no spacing, two cells of half the width fill a row exactly; a gap between them would
    // push the second one to the next line.
    layout.setMinimumLineSpacing(0);
    layout.setMinimumInteritemSpacing(0);
}

sys::Size RankListVC::sizeForItemAtIndexPath(sys::CollectionView&, sys::CollectionViewFlowLayout&,
                                             const sys::IndexPath& indexPath) {
    return indexPath.row == 0 ? RankLargeCell::cellSize() : RankCell::cellSize();
}

std::shared_ptr<sys::CollectionViewCell> RankListVC::cellForItemAtIndexPath(
    sys::CollectionView& collectionView, const sys::IndexPath& indexPath) {
    const auto& model = collectionViewModel();
    const auto count = static_cast<std::int64_t>(model->modelItemArray().size());
    // Asks for the next page when the last cell but one is built: with 20 items loaded that is row
    // 18, as 18 + 2 = 20. The isLoading check keeps a cell that is rebuilt during a request from
    // sending another one. A list of a single item does not trigger this, because row 0 would need
    // a count of 2.
    if (count == indexPath.row + 2 && model->hasMoreData() && !isLoading()) requestData(1);
    // RankLargeCell derives from RankCell, so one cast serves both identifiers and setModelItem
    // reaches the right class through the shared base.
    auto cell =
        std::dynamic_pointer_cast<RankCell>(collectionView.dequeueReusableCellWithReuseIdentifier(
            indexPath.row == 0 ? kLargeCell : kCell, indexPath));
    cell->setModelItem(model->itemForIndexPath(0, indexPath.row));
    return cell;
}

void RankListVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                       const sys::IndexPath& indexPath) {
    const auto user = std::dynamic_pointer_cast<UserInfo>(item);
    const auto navigator = navigationController();
    // Without a user ID or a navigator nothing opens, and the click is not reported either.
    if (!user || user->userID().empty() || !navigator) return;
    auto profile = sys::ViewController::make<GoddessProfileVC>();
    profile->setUid(user->userID());
    navigator->pushViewController(profile, true);
    QYStatisticManager::requestToSubmitStatisticDataWithPath(
        "rank_ns_click",
        sys::Value::dictionary({{"uid", GlobalConfig::convertToString(sys::Value(user->userID()))},
                                {"location", std::to_string(indexPath.row + 1)}}));
}

void RankListVC::onClickedSearch() {
    const auto navigator = navigationController();
    // The search screen is looked up by its class name. If the lookup gives no view controller,
    // the cast is null and the tap does nothing.
    const auto search = std::dynamic_pointer_cast<sys::ViewController>(
        GlobalConfig::viewController("UserSearchVC"));
    if (navigator && search) navigator->pushViewController(search, true);
}

void RankListVC::requestForDisplay() {
    // Each outcome has to end this loading state: checked does it for a reply, the error handler
    // for a failure.
    startloading();
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kCheckPath, HttpRequestEngine::kGet, 0,
        sys::Value(sys::Dictionary{{"token", UserCenter::currentUserAccessToken()}}),
        shared_from_this(),
        ReplyScope<RankListVC>(this).whileOwned(
            [](RankListVC& self, const std::shared_ptr<RequestOperation>&,
               const sys::Value& reply) { self.checked(reply); }),
        ReplyScope<RankListVC>(this).whileOwned([](RankListVC& self,
                                                   const std::shared_ptr<RequestOperation>&,
                                                   const sys::Error& error) {
            self.endLoading();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        }));
}

void RankListVC::checked(const sys::Value& reply) {
    endLoading();
    const TNDataWrapper data =
        TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
    const std::string message = data.getStringForKey("msg");
    // The alert's buttons hold the list weakly, so an alert left open neither keeps the list alive
    // nor acts on one that is gone.
    const auto weakSelf = weak_from_this();
    std::shared_ptr<sys::AlertView> alert;
    // The status is compared as text. "1" leads to the application, and anything else, a missing
    // status included, to completing the profile. In both cases the service's own message wins,
    // and the fixed text stands in when it is empty.
    if (data.getStringForKey("status") == "1") {
        alert = sys::View::make<sys::AlertView>(
            "", message.empty() ? kApplyQuestion : message, sys::AlertButton{"取消", nullptr},
            std::vector<sys::AlertButton>{
                {"确定",
                 whileAlive<RankListVC>(weakSelf, [](RankListVC& self) { self.apply(); })}});
    } else {
        alert = sys::View::make<sys::AlertView>(
            "", message.empty() ? kIncompleteMessage : message, sys::AlertButton{"忽略", nullptr},
            std::vector<sys::AlertButton>{
                {"完善资料", whileAlive<RankListVC>(
                                 weakSelf, [](RankListVC& self) { self.completeProfile(); })}});
    }
    alert->show();
}

void RankListVC::apply() {
    // The alert may have stayed open for a while, so the account is read again here; with no one
    // signed in there is no application.
    if (UserCenter::currentUserID().empty()) return;
    CustomerServiceChat::apply(shared_from_this(), kApplyMessage);
    // Reported as soon as the application is started, without waiting to learn whether the chat
    // opens.
    QYStatisticManager::requestToSubmitStatisticDataWithPath(
        "rank_up_click", sys::Value::dictionary({{"uid", UserCenter::currentUserID()}}));
}

void RankListVC::completeProfile() {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    if (!user || user->userID().empty()) return;
    auto profile = sys::ViewController::make<GoddessProfileVC>();
    profile->setUid(user->userID());
    AppDelegate::pushOnRootNavigator(profile);
    // A screen opened over the list meanwhile (the grab screen) closes, and the profile shows
    // without the tab bar.
    dismissViewControllerAnimated(true,
                                  [] { GoddessManagerView::sharedInstance()->setHidden(true); });
}
