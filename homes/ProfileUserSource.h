#pragma once

#include <memory>

class UserInfo;

// What a profile page reads from its list model whatever the list: the shown user.
class ProfileUserSource {
public:
    virtual ~ProfileUserSource() = default;
    virtual const std::shared_ptr<UserInfo>& userInfo() const = 0;
};
