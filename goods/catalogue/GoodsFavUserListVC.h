#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/TNBaseTableViewController.h"

// The people who like a goods ("喜欢这件的"), in pages; a row opens the person's profile.
class GoodsFavUserListVC : public TNBaseTableViewController {
public:
    static constexpr const char* kTitle = "喜欢这件的";
    static constexpr const char* kPath = "/api/home/goodsLovePerson";

    const std::string& gid() const { return gid_; }
    void setGid(std::string gid) { gid_ = std::move(gid); }

    void viewDidLoad() override;
    void initializeView() override;
    void initializeData() override;
    // A first page always asks from the start ("nextpage" "0").
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    // A man's page for a man (gender 1), a goddess's page for anyone else.
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;

private:
    std::string gid_;
};
