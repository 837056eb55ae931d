/*
 * Shows one conversation as a table of notice cards and pages through it. The constructor looks
 * the conversation up, viewDidLoad hands it to the table's model and reads the first page, and a
 * later page is asked for through makeRequestTaskWithType, which only queues loadMore. The screen
 * holds the conversation strongly and the model weakly, so the model relies on this member to keep
 * it reachable.
 */
#include "chat/SysListVC.h"

#include "account/SessionSteps.h"
#include "chat/LianxuPushManger.h"
#include "chat/SysListItem.h"
#include "chat/SysListModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/im/IMClient.h"
#include "platform/uikit/NavigationController.h"
#include "rewards/ShareModel.h"
#include "shell/QYWebShareVC.h"
#include "ui/ColorUtil.h"

std::shared_ptr<SysListVC> SysListVC::create(const std::string& uid, const std::string& nickName) {
    if (uid.empty()) return nullptr;
    return sys::ViewController::make<SysListVC>(uid, nickName);
}

SysListVC::SysListVC(const std::string& uid, const std::string& nickName)
    : conversation_(
          sys::IMClient::shared().conversationForChatter(LianxuPushManger::chatIDForUserID(uid))) {
    setTitle(nickName.empty() ? kDefaultTitle : nickName);
}

void SysListVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    view()->setBackgroundColor(ColorUtil::colorWithInt(kBackgroundColor));
    bindTableCellWithNibName("SysListCell", "SysListModel");
    setSupportPullUp(true);
    if (const auto model = std::dynamic_pointer_cast<SysListModel>(tableViewModel())) {
        // The conversation goes in before the first load, because loadMessages reads from it; the
        // reload below then shows what was read.
        model->setConversation(conversation_);
        model->loadMessages();
    }
    tableView()->reloadData();
}

void SysListVC::viewDidAppear(bool animated) {
    TNBaseTableViewController::viewDidAppear(animated);
    // Posting only when something was unread keeps a return to an already read screen silent.
    // Marking comes before the post, so an observer that asks for the count finds it updated.
    if (conversation_ && conversation_->unreadMessagesCount() != 0) {
        conversation_->markAllMessagesAsRead(true);
        sys::NotificationCenter::defaultCenter().post(NOTI_UNREADMESSAGECHANGE);
    }
}

void SysListVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                      const sys::IndexPath&) {
    // An item of another type casts to null, which the click handler drops.
    onClickSysListCellSubItem(std::dynamic_pointer_cast<SysListItem>(item));
}

void SysListVC::onClickSysListCellSubItem(const std::shared_ptr<SysListItem>& item) {
    // The link comes from a message: only web pages open, never another scheme.
    if (!item || item->link.empty() || !QYWebVC::isWebPage(item->link)) return;
    auto page = sys::ViewController::make<QYWebShareVC>(item->link);
    if (!item->share_title.empty()) {
        auto share = std::make_shared<ShareModel>();
        share->setTitle(item->share_title);
        share->setContent(item->share_info);
        share->setImageUrl(item->share_img);
        share->setLinkUrl(item->share_url);
        page->setModel(std::move(share));
    }
    if (const auto navigator = navigationController()) navigator->pushViewController(page, true);
}

std::optional<HttpRequestTask> SysListVC::makeRequestTaskWithType(std::int64_t type) {
    if (type == 1 && !loadMoreQueued_) {
        // Asked while the table lays its rows out: the rows change on the next turn.
        loadMoreQueued_ = true;
        // The queued call holds the screen weakly, so a screen closed before the next turn is not
        // kept alive for it.
        const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
        postInSession([weakSelf] {
            if (auto self = std::static_pointer_cast<SysListVC>(weakSelf.lock())) self->loadMore();
        });
    }
    return std::nullopt;
}

void SysListVC::loadMore() {
    // Cleared before the reload, so that a request raised while the rows are laid out again can
    // queue the next page instead of being dropped.
    loadMoreQueued_ = false;
    if (const auto model = std::dynamic_pointer_cast<SysListModel>(tableViewModel())) {
        model->loadMessages();
    }
    tableView()->reloadData();
}
