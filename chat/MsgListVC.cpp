#include "chat/MsgListVC.h"

#include "account/SessionSteps.h"
#include "chat/LianxuPushManger.h"
#include "chat/MsgListItem.h"
#include "chat/MsgListModel.h"
#include "chat/SmsListVC.h"
#include "chat/SysListVC.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kits/im/IMClient.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationController.h"
#include "shell/AppDelegate.h"
#include "ui/GlobalConfig.h"
#include "ui/UIViewController_BarButtonItem.h"

SYS_REGISTER_CLASS(MsgListVC, TNBaseTableViewController);

MsgListVC::MsgListVC() {
    setTitle(kTitle);
}

void MsgListVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    view()->setBackgroundColor(sys::Color::whiteColor());
    setSupportPullDown(true);
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    setReadAllButton(*this, [weakSelf] {
        if (auto self = std::static_pointer_cast<MsgListVC>(weakSelf.lock())) self->onClickReads();
    });
    bindTableCellWithNibName("MsgListCell", "MsgListModel");

    auto& center = sys::NotificationCenter::defaultCenter();
    const auto refresh = [weakSelf](const sys::Notification&) {
        if (auto self = std::static_pointer_cast<MsgListVC>(weakSelf.lock())) self->requestData();
    };
    center.addObserver(weak_from_this(), NOTI_UNREADMESSAGECHANGE, refresh);
    center.addObserver(weak_from_this(), kAppDidBecomeActiveNotification, refresh);
    center.addObserver(weak_from_this(), NOTI_LIANXU_LOGINSUCCESS,
                       [weakSelf](const sys::Notification&) {
                           if (auto self = std::static_pointer_cast<MsgListVC>(weakSelf.lock())) {
                               self->chatServerLogin();
                           }
                       });
    requestData();
}

std::shared_ptr<sys::BarButtonItem> MsgListVC::setReadAllButton(sys::ViewController& screen,
                                                                std::function<void()> action) {
    auto item = setBarButtonWithText(
        screen, kReadAllTitle, [action = std::move(action)](sys::Control&) { action(); }, 2);
    if (auto button = std::dynamic_pointer_cast<sys::Button>(item->customView())) {
        button->titleLabel()->setFont(sys::Font::system(14));
        button->sizeToFit();
    }
    return item;
}

void MsgListVC::requestData() {
    startloading();
    const std::uint64_t generation = ++generation_;
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    // The rows come from the local store whether or not the IM client is connected, so the
    // list shows what is kept and the spinner never waits for a login that may not come.
    sys::DispatchQueue::global().async(
        inSession([weakSelf, generation, session = Session::current()] {
            auto rows = MsgListModel::conversationsArray(sys::IMClient::shared());
            postInSession(session, [weakSelf, generation, rows = std::move(rows)]() mutable {
                if (auto self = std::static_pointer_cast<MsgListVC>(weakSelf.lock())) {
                    self->showRows(generation, std::move(rows));
                }
            });
        }));
}

void MsgListVC::chatServerLogin() {
    requestData();
}

void MsgListVC::showRows(std::uint64_t generation, std::vector<std::shared_ptr<MsgListItem>> rows) {
    if (generation != generation_) return;
    tableViewModel()->modelItemArray().assign(rows.begin(), rows.end());
    tableView()->reloadData();
    endLoading();
    if (const auto& header = refreshHeaderView()) {
        header->egoRefreshScrollViewDataSourceDidFinishedLoading(tableView().get());
    }
}

void MsgListVC::egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView&) {
    requestData();
}

bool MsgListVC::egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView&) {
    return false;
}

void MsgListVC::onClickReads() {
    if (LianxuPushManger::loadAllUnreaderNumber() < 1) return;
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    std::make_shared<sys::AlertView>(
        "", kReadAllQuestion, sys::AlertButton{"取消", {}},
        std::vector<sys::AlertButton>{{"确认", [weakSelf] { markAllRead(weakSelf); }}})
        ->show();
}

void MsgListVC::markAllRead(const std::weak_ptr<sys::ViewController>& weakScreen) {
    if (auto self = std::static_pointer_cast<MsgListVC>(weakScreen.lock())) self->startloading();
    sys::DispatchQueue::global().async(inSession([weakScreen, session = Session::current()] {
        for (const auto& conversation :
             sys::IMClient::shared().loadAllConversationsFromDatabase(true)) {
            conversation->markAllMessagesAsRead(true);
        }
        // Observers update views (the tab bar's badge): they hear it on the main thread. The
        // spinner ends first, since the refresh the notification starts shows its own.
        postInSession(session, [weakScreen] {
            if (auto self = std::static_pointer_cast<MsgListVC>(weakScreen.lock())) {
                self->endLoading();
            }
            sys::NotificationCenter::defaultCenter().post(NOTI_UNREADMESSAGECHANGE);
        });
    }));
}

std::shared_ptr<MsgListItem> MsgListVC::rowAt(const sys::IndexPath& indexPath) const {
    return std::dynamic_pointer_cast<MsgListItem>(
        tableViewModel()->itemForIndexPath(indexPath.section, indexPath.row));
}

sys::TableViewCellEditingStyle MsgListVC::editingStyleForRowAtIndexPath(sys::TableView&,
                                                                        const sys::IndexPath&) {
    return sys::TableViewCellEditingStyle::Delete;
}

bool MsgListVC::canEditRowAtIndexPath(sys::TableView&, const sys::IndexPath& indexPath) {
    const auto row = rowAt(indexPath);
    return row && row->type == MsgListItem::kChat;
}

void MsgListVC::commitEditingStyle(sys::TableView&, sys::TableViewCellEditingStyle style,
                                   const sys::IndexPath& indexPath) {
    if (style != sys::TableViewCellEditingStyle::Delete) return;
    const auto row = rowAt(indexPath);
    if (!row || row->type != MsgListItem::kChat || !row->conversation) return;
    deleteRow(row);
}

void MsgListVC::deleteRow(const std::shared_ptr<MsgListItem>& row) {
    auto& client = sys::IMClient::shared();
    const std::string& chatter = row->conversation->chatter();
    const bool hadUnread = row->conversation->unreadMessagesCount() >= 1;
    if (hadUnread) row->conversation->markAllMessagesAsRead(true);
    // The messages stay in the store; the conversation returns with its next message.
    if (!client.removeConversation(chatter, false, true)) {
        GlobalConfig::showAlertViewWithMessage(kDeleteFailed, 0);
        return;
    }
    if (hadUnread) {
        sys::NotificationCenter::defaultCenter().post(NOTI_UNREADMESSAGECHANGE);
        return;
    }
    auto& items = tableViewModel()->modelItemArray();
    std::erase(items, std::static_pointer_cast<TNModelItem>(row));
    tableView()->reloadData();
}

void MsgListVC::didSelectRowAtIndexPath(sys::TableView& tableView,
                                        const sys::IndexPath& indexPath) {
    if (tableView.isEditing()) return;
    TNBaseTableViewController::didSelectRowAtIndexPath(tableView, indexPath);
}

void MsgListVC::TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                                      const sys::IndexPath&) {
    const auto row = std::dynamic_pointer_cast<MsgListItem>(item);
    // A row whose other user could not be told from the conversation opens nothing.
    if (!row || row->uid.empty()) return;
    if (row->type == MsgListItem::kChat) {
        AppDelegate::pushOnRootNavigator(
            sys::ViewController::make<SmsListVC>(row->uid, row->nickname, row->avatar));
    } else if (row->type == MsgListItem::kSystem) {
        if (auto screen = SysListVC::create(row->uid, row->nickname))
            AppDelegate::pushOnRootNavigator(screen);
    }
}
