#pragma once

#include <string>

#include "ui/TNBaseTableViewController.h"

// The users who like a goods; a row opens the person's profile page.
class GoodsFavUserListVC : public TNBaseTableViewController {
public:
    static constexpr const char* kTitle = "喜欢这件的";
    static constexpr const char* kPath = "/api/home/goodsLovePerson";

    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    // A man (gender 1) opens the man's profile page, anyone else the goddess's.
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;

private:
    std::string gid_;
};
