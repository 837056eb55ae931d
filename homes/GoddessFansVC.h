#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/TextField.h"
#include "ui/TNBaseTableViewController.h"

// The fans of a goddess, in pages of "/api/user/my_friends": "%@的粉丝" with her nickname ("我"
// without one), with a search button on her own list. A row opens the fan's profile page.
class GoddessFansVC : public TNBaseTableViewController, public sys::TextFieldDelegate {
public:
    static constexpr const char* kPath = "/api/user/my_friends";

    void viewDidLoad() override;
    void initializeView() override;
    // The first page, and a reload on NOTI_ADDGODDESS.
    void initializeData() override;
    void refreshView();
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;
    // Pushes the user search.
    void onClickedSearch();
    // A search bar for a nickname over the list, its field told to this screen. The list
    // shows none: searching goes through the search button.
    void createSearchBar();

    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }
    const std::string& goddessName() const { return goddessName_; }
    void setGoddessName(std::string name) { goddessName_ = std::move(name); }

private:
    std::string uid_;
    std::string goddessName_;
};
