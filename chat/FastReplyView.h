#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/FastReplyViewDelegate.h"
#include "platform/uikit/TableView.h"
#include "ui/QYAnimationView.h"

class CommonModelItem;

// The fast-reply picker over the chat: the goddess's saved replies, loaded once from the
// service; a tap hands the reply's text to the delegate, the add button opens the manager.
class FastReplyView : public QYAnimationView,
                      public sys::TableViewDataSource,
                      public sys::TableViewDelegate {
public:
    static constexpr const char* kListPath = "/api/user/custom_list";
    static constexpr const char* kTitle = "快捷回复：";
    static constexpr double kPanelTop = 200;

    explicit FastReplyView(sys::Rect frame);
    void afterInit() override;

    std::shared_ptr<FastReplyViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FastReplyViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<sys::TableView>& tableView() const { return tableView_; }
    const std::vector<std::shared_ptr<CommonModelItem>>& dataArray() const { return dataArray_; }

    void setupView();
    void downloadData();
    // Opens the manager with the picker's list; the picker hides until the manager closes, and
    // takes the list back and shows again only while it is still on the window.
    void addNewReply();

    std::int64_t numberOfRowsInSection(sys::TableView& tableView, std::int64_t section) override;
    double heightForRowAtIndexPath(sys::TableView& tableView,
                                   const sys::IndexPath& indexPath) override;
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

private:
    std::weak_ptr<FastReplyViewDelegate> delegate_;
    std::shared_ptr<sys::TableView> tableView_;
    std::vector<std::shared_ptr<CommonModelItem>> dataArray_;
};
