#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The goods recommended to a man, as a goddess opens them from her chat with him: his id and
// the goods ids are given before it is pushed.
class MensFavouriteListVC : public TNBaseViewController {
public:
    static constexpr const char* kTitle = "他喜欢的衣服";

    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }
    // The goods ids joined by ",".
    const std::string& gidlist() const { return gidlist_; }
    void setGidlist(std::string gidlist) { gidlist_ = std::move(gidlist); }

    void viewDidLoad() override;

private:
    std::string uid_;
    std::string gidlist_;
};
