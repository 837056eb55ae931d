#pragma once

#include <memory>

class QYCircleImageView;
class UserInfo;
namespace sys {
class Label;
}  // namespace sys

// How the goddess tiles and family cells show a person: the avatar at the "-w150" size over
// "placeHolder_header", and the nickname in the system font of 12, centred, on a clear ground.
class PersonBadge {
public:
    static std::shared_ptr<sys::Label> makeNicknameLabel();
    static void show(const UserInfo& user, QYCircleImageView& avatar, sys::Label& nickname);
};
