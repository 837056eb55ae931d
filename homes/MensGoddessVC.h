#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/TextField.h"
#include "ui/TNBaseTableViewController.h"

// Asks the goddess lists to load again (nothing posts it yet).
inline constexpr const char* NOTI_ADDGODDESS = "NOTI_ADDGODDESS";

// The goddesses of a man, in pages of "/api/user/my_friends": "我的女神" with a search button
// for his own list, "%@的女神" for someone else's. A row opens the goddess's profile page.
class MensGoddessVC : public TNBaseTableViewController, public sys::TextFieldDelegate {
public:
    static constexpr const char* kPath = "/api/user/my_friends";

    void viewDidLoad() override;
    // Title, search button, paging and the rows.
    void initializeView() override;
    // The first page, and a reload on NOTI_ADDGODDESS.
    void initializeData() override;
    void refreshView();
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    // Pushes the user search.
    virtual void onClickedSearch();
    // A search bar for a nickname over the list, its field told to this screen. The list
    // shows none: searching goes through the search button.
    void createSearchBar();

    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    std::string uid_;
    std::string name_;
};
