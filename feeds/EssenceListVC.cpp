/*
 * Shows a mixed feed by choosing row class, height and tap action from each entry's type. A tap on
 * an omnibus pushes its detail. A tap on an offer splits on the user's gender: 1 goes through the
 * chat gate, and the started chat is then reported; any other value asks the server first and gets
 * one of two alerts. The gate's callback and the alert buttons can fire after the screen is gone,
 * so they reach it through a weak pointer.
 */
#include "feeds/EssenceListVC.h"

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/ChatPermission.h"
#include "feeds/CustomerServiceChat.h"
#include "feeds/EssenceAssistantCell.h"
#include "feeds/EssenceAssistantModel.h"
#include "feeds/EssenceModelItem.h"
#include "feeds/FeedsNotifications.h"
#include "feeds/NineListCell.h"
#include "feeds/OmnibusDetailVC.h"
#include "feeds/OmnibusListCell.h"
#include "feeds/OmnibusModel.h"
#include "homes/GoddessManagerView.h"
#include "homes/GoddessProfileVC.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/TableView.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/QYStatisticManager.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"
#include "ui/TNGetMoreCell.h"
#include "ui/TNListModel.h"
#include "ui/WhileAlive.h"

SYS_REGISTER_CLASS(EssenceListVC, TNBaseTableViewController);

namespace {

// An entry of a type this feed does not know: an empty row, 0 points high and hidden.
constexpr const char* kUnknownEntryCell = "EssenceUnknownEntry";

// The name returned is the reuse identifier that cellForRowAtIndexPath dequeues with, so a type
// added here also needs its cell set up in initializeView and its height in rowHeightOf; without
// the latter its row would be 0 points high.
const char* rowClassOf(std::int64_t type) {
    switch (type) {
        case EssenceItemTypeOmnibus:
            return OmnibusListCell::kNibName;
        case EssenceItemTypeAssistant:
            return EssenceAssistantCell::kNibName;
        case EssenceItemTypeNineCell:
            return NineListCell::kNibName;
        default:
            return kUnknownEntryCell;
    }
}

std::optional<double> rowHeightOf(const std::shared_ptr<EssenceModelItem>& entry,
                                  std::int64_t width) {
    switch (entry->type()) {
        case EssenceItemTypeOmnibus:
            return OmnibusListCell::cellHeight(entry, width);
        case EssenceItemTypeAssistant:
            return EssenceAssistantCell::cellHeight(entry, width);
        case EssenceItemTypeNineCell:
            return NineListCell::cellHeight(entry, width);
        default:
            return 0;
    }
}

// The user may be null here, because startChatWithOffer reports the click before it checks for
// one.
sys::Value uidParameter(const EssenceAssistantModel& offer) {
    return sys::Value::dictionary({{"uid", GlobalConfig::convertToString(sys::Value(
                                               offer.user() ? offer.user()->userID() : ""))}});
}

}  // namespace

void EssenceListVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    // Cells are registered before the first page is requested, so that the rows of its reply find
    // them in place.
    initializeView();
    initializeData();
}

void EssenceListVC::initializeView() {
    setTitle(kTitle);
    setSupportPullUp(true);
    setSupportPullDown(true);
    tableView()->registerNib(EssenceAssistantCell::kNibName, EssenceAssistantCell::kNibName);
    tableView()->registerNib(NineListCell::kNibName, NineListCell::kNibName);
    tableView()->registerClass<TNTableViewCell>(kUnknownEntryCell);
    bindTableCellWithNibName(OmnibusListCell::kNibName, "EssenceListModel");
}

void EssenceListVC::initializeData() {
    requestFirstPageAndReloadOn(NOTI_NINEGOODSCHANGED);
}

double EssenceListVC::heightForRowAtIndexPath(sys::TableView& tableView,
                                              const sys::IndexPath& indexPath) {
    const auto& model = tableViewModel();
    const std::int64_t count = model->numOfRowsInSection(indexPath.section);
    // The get-more row follows the last entry: with 20 entries and more to load, rows 0 to 19 are
    // entries and row 20 takes this height.
    if (model->hasMoreData() && indexPath.row == count) return TNGetMoreCell::cellHeight();
    const auto entry = std::dynamic_pointer_cast<EssenceModelItem>(
        model->itemForIndexPath(indexPath.section, indexPath.row));
    // An item of another class casts to null and takes no room, which matches the hidden row that
    // cellForRowAtIndexPath gives it.
    if (!entry) return 0;
    return rowHeightOf(entry, static_cast<std::int64_t>(tableView.frame().width())).value_or(0);
}

std::shared_ptr<sys::TableViewCell> EssenceListVC::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    const auto& model = tableViewModel();
    const std::int64_t count = model->numOfRowsInSection(indexPath.section);
    // The shared get-more cell is returned as it is, before the entry code below can resize it or
    // give it data. An empty list does not get it.
    if (model->hasMoreData() && indexPath.row == count && count != 0 && getMoreCell())
        return getMoreCell();

    const auto entry = std::dynamic_pointer_cast<EssenceModelItem>(
        model->itemForIndexPath(indexPath.section, indexPath.row));
    // A row without an entry counts as type 0, which lies outside the feed's types and so selects
    // the unknown row.
    const char* rowClass = rowClassOf(entry ? entry->type() : 0);
    auto cell = std::dynamic_pointer_cast<TNTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(rowClass));
    // Whatever the table hands back, the code below has a cell to work on: a failed dequeue or a
    // cell of another class is replaced by a plain one.
    if (!cell) cell = sys::View::make<TNTableViewCell>();
    // The width is set before the data, so the cell already has its final width when setData runs.
    sys::Rect frame = cell->frame();
    frame.size.width = tableView.frame().width();
    cell->setFrame(frame);
    // The string_view makes this a comparison of text; two const char pointers would compare
    // addresses. The flag is set either way, so a reused cell does not keep an old value.
    cell->setHidden(rowClass == std::string_view(kUnknownEntryCell));
    cell->setData(entry);
    tableViewInitWithCell(*cell, indexPath);

    // Building the second-to-last entry asks for the next page ahead of the end: with 20 entries
    // that is row 18. With a single entry no row meets the condition.
    if (indexPath.row + 2 == count && model->hasMoreData() && supportPullUp()) requestData(1);
    return cell;
}

void EssenceListVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                          const sys::IndexPath&) {
    const auto entry = std::dynamic_pointer_cast<EssenceModelItem>(item);
    if (!entry) return;
    if (entry->type() == EssenceItemTypeOmnibus && entry->omnibusItem()) {
        auto detail = sys::ViewController::make<OmnibusDetailVC>();
        detail->setJid(entry->omnibusItem()->jid());
        AppDelegate::pushOnRootNavigator(detail);
        return;
    }
    // Nine-cell posts and unknown types end here, so a tap on them has no effect. An omnibus entry
    // without its item also falls through to this line and returns.
    if (entry->type() != EssenceItemTypeAssistant || !entry->assistantItem()) return;
    if (UserCenter::currentUserGender() == 1) {
        startChatWithOffer(entry->assistantItem());
    } else {
        requestForAssistation();
    }
}

void EssenceListVC::startChatWithOffer(const std::shared_ptr<EssenceAssistantModel>& offer) {
    // The test uses the shown figure, not hasEnded: in the last second the row already reads 0, so
    // the tap is refused although secondsLeft is still 1. It stands before the click event, so an
    // ended offer is not counted.
    if (offer->shownSeconds() == 0) {
        GlobalConfig::alert(kEndedMessage);
        return;
    }
    QYStatisticManager::requestToSubmitStatisticDataWithPath("home_class_click",
                                                             uidParameter(*offer));
    if (!offer->user()) return;
    // The callback shares ownership of the offer, so the goddess's record is still there when the
    // gate answers. The screen is held weakly: if it has gone, the chat still opens and just the
    // reports in requestForStartChat are dropped.
    ChatPermission::requestChatpermissionWithUser(
        *offer->user(), kChatPermissionType, [weakSelf = weak_from_this(), offer] {
            ChatPermission::chatWithUser(*offer->user());
            if (const auto self = std::static_pointer_cast<EssenceListVC>(weakSelf.lock()))
                self->requestForStartChat(*offer);
        });
}

void EssenceListVC::requestForStartChat(const EssenceAssistantModel& offer) {
    QYStatisticManager::requestToSubmitStatisticDataWithPath("home_class_success",
                                                             uidParameter(offer));
    // Both handlers are null, since the chat is already open by now and does not depend on the
    // answer.
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(kStartChatPath, HttpRequestEngine::kGet,
                                                           0, uidParameter(offer),
                                                           shared_from_this(), nullptr, nullptr);
}

void EssenceListVC::requestForAssistation() {
    // Each handler ends the loading state itself, the success one inside checked; a further way
    // out of this request would have to do the same.
    startloading();
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kCheckPath, HttpRequestEngine::kGet, 0,
        sys::Value(sys::Dictionary{{"token", UserCenter::currentUserAccessToken()}}),
        shared_from_this(),
        ReplyScope<EssenceListVC>(this).whileOwned(
            [](EssenceListVC& self, const std::shared_ptr<RequestOperation>&,
               const sys::Value& reply) { self.checked(reply); }),
        ReplyScope<EssenceListVC>(this).whileOwned([](EssenceListVC& self,
                                                      const std::shared_ptr<RequestOperation>&,
                                                      const sys::Error& error) {
            self.endLoading();
            GlobalConfig::showAlertViewWithMessage(error.domain, 0);
        }));
}

void EssenceListVC::checked(const sys::Value& reply) {
    endLoading();
    const std::string status =
        TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data").getStringForKey(
            "status");
    const auto weakSelf = weak_from_this();
    std::shared_ptr<sys::AlertView> alert;
    // Just the text "1" offers the application. Any other status leads to the alert about the
    // incomplete profile.
    if (status == "1") {
        alert = sys::View::make<sys::AlertView>(
            "", kApplyQuestion, sys::AlertButton{"取消", nullptr},
            std::vector<sys::AlertButton>{
                {"确定", whileAlive<EssenceListVC>(weakSelf, [](EssenceListVC& self) {
                     // Login is checked at the press, not when the alert is shown, because the
                     // session may end while the alert is open.
                     if (UserCenter::hasLogin())
                         CustomerServiceChat::apply(self.shared_from_this(), kApplyMessage);
                 })}});
    } else {
        alert = sys::View::make<sys::AlertView>(
            "", kIncompleteMessage, sys::AlertButton{"忽略", nullptr},
            std::vector<sys::AlertButton>{
                {"完善资料", whileAlive<EssenceListVC>(
                                 weakSelf, [](EssenceListVC& self) { self.completeProfile(); })}});
    }
    alert->show();
}

void EssenceListVC::completeProfile() {
    // This runs when the alert's button is pressed, so login and user are looked up afresh.
    // Without either, nothing is pushed and a screen lying over the feed stays open.
    if (!UserCenter::hasLogin()) return;
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    if (!user) return;
    auto profile = sys::ViewController::make<GoddessProfileVC>();
    profile->setUid(user->userID());
    // The push comes before the dismissal, so the profile is already on the navigator when the
    // screen above closes.
    AppDelegate::pushOnRootNavigator(profile);
    // A screen opened over the feed meanwhile (the grab screen) closes, and the profile shows
    // without the tab bar.
    dismissViewControllerAnimated(true,
                                  [] { GoddessManagerView::sharedInstance()->setHidden(true); });
}
