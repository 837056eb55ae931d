#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/kits/im/IMConversation.h"
#include "ui/TNBaseTableViewController.h"

class SysListItem;

// The system account's notices as cards, newest first; a card opens its link in a shareable
// web page. Showing the screen marks the conversation read.
class SysListVC : public TNBaseTableViewController {
public:
    static constexpr const char* kDefaultTitle = "我是系统";
    static constexpr std::int64_t kBackgroundColor = 0xF0F0F0;

    // The screen of the conversation with that user; none without a user id.
    static std::shared_ptr<SysListVC> create(const std::string& uid, const std::string& nickName);
    SysListVC(const std::string& uid, const std::string& nickName);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    // Opens the card's link (http and https only), with the card's share data when it has a
    // share title.
    void onClickSysListCellSubItem(const std::shared_ptr<SysListItem>& item);

    // The load-more row reads the next messages from the store; nothing goes to the service.
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;

    const sys::IMConversationPtr& conversation() const { return conversation_; }

private:
    void loadMore();

    sys::IMConversationPtr conversation_;
    bool loadMoreQueued_ = false;
};
