#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/FastReplyListCellDelegate.h"
#include "ui/TNBaseTableViewController.h"

namespace sys {
class Button;
class Control;
class TextView;
}  // namespace sys
class CommonModelItem;

// The fast-reply manager: an input area above the goddess's replies where she adds a reply or
// saves the one she edits; each row edits or deletes its reply. The service answers every
// change with the whole list. "关闭" hands the list back to the picker.
class FastReplyVC : public TNBaseTableViewController, public FastReplyListCellDelegate {
public:
    using Replies = std::vector<std::shared_ptr<CommonModelItem>>;
    using CloseBlock = std::function<void(const Replies& replies)>;

    static constexpr const char* kNibName = "FastReplyVC";
    static constexpr const char* kAddPath = "/api/user/custom_add";
    // Without its leading slash, as the service has always been asked; it resolves the same.
    static constexpr const char* kEditPath = "api/user/custom_edit";
    static constexpr const char* kDeletePath = "/api/user/custom_del";
    static constexpr const char* kEmptyAlert = "快捷回复语不能为空";
    static constexpr const char* kAddTitle = "添加";
    static constexpr const char* kEditTitle = "修改";

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    // "关闭": the close block gets the current list, then the screen leaves. Leaving the stack
    // otherwise (the right swipe back) hands the list back too; the block runs once.
    void navback() override;
    void didMoveToParentViewController(sys::ViewController* parent) override;
    void tableViewInitWithCell(TNTableViewCell& cell, const sys::IndexPath& indexPath) override;

    void onClickCOnfirm(sys::Control& sender);
    void fastReplyCellDel(FastReplyListCell& cell) override;
    void fastReplyCellEdit(FastReplyListCell& cell) override;

    void setListArray(Replies replies) { listArray_ = std::move(replies); }
    void setCloseBlock(CloseBlock block) { closeBlock_ = std::move(block); }
    const std::shared_ptr<CommonModelItem>& editItem() const { return editItem_; }

    std::shared_ptr<sys::View> contentView() const { return contentView_.lock(); }
    std::shared_ptr<sys::TextView> contentTV() const { return contentTV_.lock(); }
    std::shared_ptr<sys::Button> confirmButton() const { return confirmButton_.lock(); }

private:
    friend struct FastReplyVCNib;

    // Sends a change; on success the rows become the reply's list and `done` runs. A refusal
    // shows its text as a toast on the window, also once the manager has gone.
    void send(const char* path, sys::Dictionary params, std::function<void(FastReplyVC&)> done);
    void leaveEditMode();
    void handBackList();
    void setConfirmTitle(const std::string& title);

    Replies listArray_;
    CloseBlock closeBlock_;
    std::shared_ptr<CommonModelItem> editItem_;
    std::weak_ptr<sys::View> contentView_;
    std::weak_ptr<sys::TextView> contentTV_;
    std::weak_ptr<sys::Button> confirmButton_;
};
