#pragma once

#include <memory>

#include "ui/QYCircleImageView.h"

namespace sys {
class GestureRecognizer;
}
class UserInfo;

// Pushes the profile page of the user (a goddess's for gender 0, a man's for 1; nothing for
// any other gender) onto the application's root navigation stack.
void showProfileOfUser(const UserInfo& user);

// A round avatar that shows a user and opens the user's profile page on a tap.
class QYAvatarView : public QYCircleImageView {
public:
    explicit QYAvatarView(double radius);

    const std::shared_ptr<UserInfo>& user() const { return user_; }
    // Shows the user's avatar over the placeholder "placeHolder_header".
    void setUser(std::shared_ptr<UserInfo> user);
    // Opens the profile once the tap has ended.
    void tap(sys::GestureRecognizer& recognizer);

protected:
    void afterInit() override;

private:
    std::shared_ptr<UserInfo> user_;
};
