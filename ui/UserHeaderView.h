#pragma once

#include <memory>

#include "ui/QYCircleImageView.h"

class UserInfo;

// The avatar element of the avatar groups: shows a user and opens the user's profile when a
// touch ends on it, provided the user has an id.
class UserHeaderView : public QYCircleImageView {
public:
    using QYCircleImageView::QYCircleImageView;

    const std::shared_ptr<UserInfo>& user() const { return user_; }
    // Shows the user's avatar over the placeholder "placeHolder_header".
    void setUser(std::shared_ptr<UserInfo> user);

    void touchesEnded(const std::vector<sys::Touch>& touches) override;

private:
    std::shared_ptr<UserInfo> user_;
};
