#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/TNBaseTableViewController.h"

class UserInfo;
class UserProfileHeaderView;

// The profile page of one user: the header and, under it, the paged list of what the user
// gathered. Opened with the user's id; the page decides itself whether it is the viewer's own
// (an edit button) or somebody else's (a report button). A page without an id is the viewer's
// own and asks for the viewer's profile.
class UserProfileVC : public TNBaseTableViewController {
public:
    // A new profile page of the user of that id: a goddess's or a man's.
    static std::shared_ptr<UserProfileVC> pageOfUser(std::string uid, bool goddess);

    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }
    const std::shared_ptr<UserProfileHeaderView>& headerView() const { return headerView_; }
    void setHeaderView(std::shared_ptr<UserProfileHeaderView> header) {
        headerView_ = std::move(header);
    }

    // The header, empty and as wide as the page.
    virtual std::shared_ptr<UserProfileHeaderView> userHeaderView();
    // Header, the own-page test and its bar button.
    void viewDidLoad() override;
    // Whether the page shows the signed-in user; decided when the view loads.
    bool isOwnPage() const { return ownPage_; }
    // Opens the viewer's profile editor, by the viewer's role.
    void onPersonalInfoEdit();
    void reportUser();

    // Every page updates the header, shows it again at its new height and titles the page.
    void TNBaseTableViewControllerRequestSuccess() override;

protected:
    // The shown user of the last page; null before the first.
    std::shared_ptr<UserInfo> shownUser() const;
    // The page request of `path` for the shown user: "nextpage" only for a next page.
    std::optional<HttpRequestTask> profilePageTask(std::int64_t type, const char* path);

private:
    std::string uid_;
    std::shared_ptr<UserProfileHeaderView> headerView_;
    bool ownPage_ = false;
};
