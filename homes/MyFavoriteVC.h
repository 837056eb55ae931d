#pragma once

#include <string>

#include "ui/TNBaseCollectionViewController.h"

// The scenes a user liked, as a grid of one page from "api/user/love": "我喜欢的" for one's
// own, "他喜欢的" for another user's. A tap opens the scene.
class MyFavoriteVC : public TNBaseCollectionViewController {
public:
    static constexpr const char* kPath = "api/user/love";

    MyFavoriteVC();

    // The title, pull-down and load-more, and the page.
    void viewDidLoad() override;
    void TNBaseCollectionViewControllerModifyLayout(sys::CollectionViewFlowLayout& layout) override;
    // {"uid"} for another user's likes, nothing of its own for one's own.
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;
    // Pushes the scene's detail on the root navigation stack.
    void TNBaseTableViewControllerItemSelected(const std::shared_ptr<TNModelItem>& item,
                                               const sys::IndexPath& indexPath) override;

    // Whose likes; empty for the signed-in user's.
    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }

private:
    std::string uid_;
};
