#pragma once

#include <cstdint>
#include <memory>

#include "platform/uikit/TableView.h"
#include "ui/QYAnimationView.h"

namespace sys {
class Button;
}
class GodActionListModel;
class GodGrabModel;

// Told when the call list opened the chat of a won summons.
class GoddessActionListViewDelegate {
public:
    virtual ~GoddessActionListViewDelegate() = default;
    virtual void goddessChatWithModel(const std::shared_ptr<GodGrabModel>& model) = 0;
};

// The goddess's call list: the men's summons she took part in, with their outcome, in pages
// of "/api/tools/call_list". A panel the grab screen slides in over its own; "返回" slides it
// out again and it removes itself. A tap on a won row opens the chat with that man (once per
// panel); a tap on an avatar opens his profile.
class GoddessActionListView : public QYAnimationView,
                              public sys::TableViewDataSource,
                              public sys::TableViewDelegate {
public:
    static constexpr double kBarHeight = 44;
    static constexpr const char* kListPath = "/api/tools/call_list";

    // The bar and the table; the first page loads once the panel is made (View::make).
    explicit GoddessActionListView(sys::Rect frame);

    // Type 0: the first page, with the panel's spinner; 1: the page after the stored cursor.
    void requestData(std::int64_t type);
    // Opens the chat with the man of a won summons, under the grab screen, and tells the
    // delegate; nothing once a chat was opened from this panel.
    void chatWithMens(const std::shared_ptr<GodGrabModel>& model);
    // Slides the panel out.
    void onClickBack();
    // Slid out: the panel removes itself.
    void viewDidDisapper(bool animated) override;

    std::int64_t numberOfRowsInSection(sys::TableView& tableView, std::int64_t section) override;
    double heightForRowAtIndexPath(sys::TableView& tableView,
                                   const sys::IndexPath& indexPath) override;
    // A new cell for every row: the voice row for a summons with a voice request, else the
    // word row. The last but one row asks for the next page while there is one.
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    // Only a won row opens its chat.
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

    std::shared_ptr<GoddessActionListViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GoddessActionListViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<sys::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<sys::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<GodActionListModel>& model() const { return model_; }
    bool isChat() const { return isChat_; }

protected:
    // Becomes the table's data source and delegate, then loads the first page.
    void afterInit() override;

private:
    void initializeView() override;
    void initializeData() override;
    std::shared_ptr<GodGrabModel> itemAt(std::int64_t row) const;

    std::weak_ptr<GoddessActionListViewDelegate> delegate_;
    std::shared_ptr<sys::Button> backButton_;
    std::shared_ptr<sys::TableView> tableView_;
    std::shared_ptr<GodActionListModel> model_;
    bool isChat_ = false;
    // A next page is on its way (until the engine ends its request): the rows built meanwhile
    // do not ask for it again.
    bool nextPageAsked_ = false;
};
