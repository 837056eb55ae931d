#pragma once

#include <memory>
#include <vector>

#include "homes/ToolsCellDelegate.h"
#include "platform/uikit/TableView.h"
#include "ui/BaseView.h"

class ToolsModelItem;
class UserInfo;

// The tools tab of the goddess's chat tools panel: the tools with which she asks the man of
// the chat for his private wardrobe data, each marked once he has filled it in. Asking posts
// the tool's request for the chat to send. The rows load when the man is set and again on
// every answer that arrives in a chat.
class GoddessToolsView : public BaseView,
                         public sys::TableViewDataSource,
                         public sys::TableViewDelegate,
                         public ToolsCellDelegate {
public:
    static constexpr const char* kPath = "/api/tools/get_boyinfo";

    explicit GoddessToolsView(sys::Rect frame);
    void afterInit() override;

    const std::shared_ptr<UserInfo>& boyinfo() const { return boyinfo_; }
    // Keeps the man and loads the rows.
    void setBoyinfo(std::shared_ptr<UserInfo> man);
    void refreshView() { requestForTools(); }
    // Nothing without a man's id; a failed load keeps the rows shown.
    void requestForTools();
    // Posts the request of the cell's tool (nothing for a row of no known tool).
    void launchInquiry(ToolsCell& cell) override;

    const std::shared_ptr<sys::TableView>& tableView() const { return tableView_; }
    const std::vector<std::shared_ptr<ToolsModelItem>>& dataArray() const { return dataArray_; }

    std::int64_t numberOfRowsInSection(sys::TableView& tableView, std::int64_t section) override;
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(sys::TableView& tableView,
                                   const sys::IndexPath& indexPath) override;
    // A tap on the row asks as its button does.
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

private:
    std::shared_ptr<UserInfo> boyinfo_;
    std::shared_ptr<sys::TableView> tableView_;
    std::vector<std::shared_ptr<ToolsModelItem>> dataArray_;
};
