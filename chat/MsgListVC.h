#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "homes/HomeTabRootVC.h"
#include "ui/TNBaseTableViewController.h"

class MsgListItem;
namespace sys {
class BarButtonItem;
}

// The conversation list: every conversation of the IM client's local store that holds a
// message, newest first. A row opens its chat (the system account's row, its notices);
// "设为已读" marks every message read; a swipe deletes a conversation.
class MsgListVC : public HomeTabRootVC<TNBaseTableViewController> {
public:
    static constexpr const char* kTitle = "消息";
    static constexpr const char* kReadAllTitle = "设为已读";
    static constexpr const char* kReadAllQuestion = "确认将所有消息设为已读？";
    static constexpr const char* kDeleteFailed = "删除失败";

    MsgListVC();

    void viewDidLoad() override;

    // The right bar button "设为已读" (14-point title) of the message screens.
    static std::shared_ptr<sys::BarButtonItem> setReadAllButton(sys::ViewController& screen,
                                                                std::function<void()> action);

    // Rebuilds the rows from the local store off the main thread; the spinner and the
    // pull-down header end with every rebuild, also while the IM client is offline.
    void requestData();
    // The IM login finished: rebuild.
    void chatServerLogin();
    // Asks to mark every message read, when there is an unread one.
    void onClickReads();

    void egoRefreshTableHeaderDidTriggerRefresh(EGORefreshTableHeaderView& view) override;
    bool egoRefreshTableHeaderDataSourceIsLoading(EGORefreshTableHeaderView& view) override;

    sys::TableViewCellEditingStyle editingStyleForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    void commitEditingStyle(sys::TableView& tableView, sys::TableViewCellEditingStyle style,
                            const sys::IndexPath& indexPath) override;
    bool implementsCommitEditingStyle() const override { return true; }
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;

private:
    using TNListPageLoader::requestData;

    // Marks every message of the store read off the main thread; the screen may go meanwhile.
    static void markAllRead(const std::weak_ptr<sys::ViewController>& weakScreen);
    std::shared_ptr<MsgListItem> rowAt(const sys::IndexPath& indexPath) const;
    void showRows(std::uint64_t generation, std::vector<std::shared_ptr<MsgListItem>> rows);
    void deleteRow(const std::shared_ptr<MsgListItem>& row);

    // Rebuilds may overlap; only the newest one's rows are shown.
    std::uint64_t generation_ = 0;
};
