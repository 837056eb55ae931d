#pragma once

#include <memory>
#include <string>

#include "ui/TNBaseViewController.h"

// The profile page of one user, opened with the user's id; it loads everything else itself.
class UserProfileVC : public TNBaseViewController {
public:
    // A new profile page of the user of that id: a goddess's or a man's.
    static std::shared_ptr<UserProfileVC> pageOfUser(std::string uid, bool goddess);

    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }

private:
    std::string uid_;
};
