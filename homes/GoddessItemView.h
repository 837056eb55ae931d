#pragma once

#include <memory>

#include "platform/uikit/View.h"

class QYCircleImageView;
class UserInfo;
namespace sys {
class GestureRecognizer;
class Label;
}  // namespace sys

// A goddess's tile: her round avatar over her nickname; a tap opens her profile page.
class GoddessItemView : public sys::View {
public:
    explicit GoddessItemView(sys::Rect frame);

    // The tap recogniser.
    void afterInit() override;
    // Keeps the goddess and shows her avatar ("-w150", over "placeHolder_header") and nickname.
    void setUserInfo(std::shared_ptr<UserInfo> user);
    const std::shared_ptr<UserInfo>& userInfo() const { return userInfo_; }
    // An ended tap pushes her GoddessProfileVC on the root navigation stack.
    void onTap(sys::GestureRecognizer& recognizer);

    const std::shared_ptr<QYCircleImageView>& avatar() const { return avatar_; }
    const std::shared_ptr<sys::Label>& nicknameLabel() const { return nicknameLabel_; }

private:
    std::shared_ptr<UserInfo> userInfo_;
    std::shared_ptr<QYCircleImageView> avatar_;
    std::shared_ptr<sys::Label> nicknameLabel_;
};
