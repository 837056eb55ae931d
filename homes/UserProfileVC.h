#pragma once

#include <string>

#include "ui/TNBaseViewController.h"

// The profile page of one user, opened with the user's id; it loads everything else itself.
class UserProfileVC : public TNBaseViewController {
public:
    const std::string& uid() const { return uid_; }
    void setUid(std::string uid) { uid_ = std::move(uid); }

private:
    std::string uid_;
};
