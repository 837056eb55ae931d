#include "account/UserCenter.h"

#include <filesystem>

#include "chat/LianxuPushManger.h"
#include "platform/foundation/File.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/Application.h"

namespace {

std::filesystem::path userFilePath() {
    return sys::Paths::library() / "currentLoginUser";
}

// The stored user, or null when there is no file or it is not a property-list dictionary.
std::shared_ptr<UserInfo> readStoredUser() {
    const auto stored = sys::Plist::read(userFilePath());
    if (!stored || !stored->isDictionary()) return nullptr;
    auto user = std::make_shared<UserInfo>();
    user->parseData(TNDataWrapper::dataWrapperWithObject(*stored));
    return user;
}

}  // namespace

UserCenter& UserCenter::sharedInstance() {
    static UserCenter instance;
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { instance.resetForTesting(); }), true);
    instance.restoreIfNeeded();
    return instance;
}

void UserCenter::restoreIfNeeded() {
    if (restored_.load(std::memory_order_acquire)) return;
    std::shared_ptr<UserInfo> restored;
    {
        std::lock_guard lock(mutex_);
        if (restored_.load(std::memory_order_relaxed)) return;
        restored = readStoredUser();
        // A user who left during onboarding starts signed out; the file stays until the next
        // login replaces it.
        if (restored && restored->isFirst()) restored.reset();
        currentUser_ = restored;
        restored_.store(true, std::memory_order_release);
    }
    if (restored) LianxuPushManger::sharedInstance().loginTavimore(*restored);
}

bool UserCenter::hasLogin() {
    const auto user = sharedInstance().currentUserInfo();
    return user && !user->userID().empty();
}

std::string UserCenter::currentUserID() {
    const auto user = sharedInstance().currentUserInfo();
    return user ? user->userID() : std::string();
}

std::string UserCenter::currentUserAccessToken() {
    const auto user = sharedInstance().currentUserInfo();
    return user ? user->accessToken() : std::string();
}

std::int64_t UserCenter::currentUserGender() {
    const auto user = sharedInstance().currentUserInfo();
    return user ? user->gender() : 0;
}

std::shared_ptr<UserInfo> UserCenter::currentUserInfo() const {
    std::lock_guard lock(mutex_);
    return currentUser_;
}

bool UserCenter::saveCurrentUser(std::shared_ptr<UserInfo> user) {
    if (!user) return false;
    {
        std::lock_guard lock(mutex_);
        currentUser_ = user;
    }
    using std::filesystem::perms;
    return sys::Plist::write(userFilePath(), sys::Value(user->toDictioanry()),
                             sys::Plist::Format::Xml, perms::owner_read | perms::owner_write);
}

void UserCenter::logout() {
    {
        std::lock_guard lock(mutex_);
        if (!currentUser_) return;
    }
    sys::removeFile(userFilePath());
    {
        std::lock_guard lock(mutex_);
        currentUser_.reset();
    }
    sys::NotificationCenter::defaultCenter().post(UserCenterLogoutNotification);
    sys::Application::shared().setApplicationIconBadgeNumber(-1);
}

void UserCenter::finishLogin(const TNDataWrapper& reply, const UserCenterLoginCallBack& callBack) {
    auto user = std::make_shared<UserInfo>();
    user->parseData(reply.getDataWrapperForKey("data"));
    saveCurrentUser(user);
    sys::NotificationCenter::defaultCenter().post(UserCenterLoginNotification);
    if (callBack) callBack(true, false, std::nullopt, user);
}

void UserCenter::resetForTesting() {
    std::lock_guard lock(mutex_);
    currentUser_.reset();
    extraInfo_ = {};
    loginCallBack_ = nullptr;
    restored_.store(false, std::memory_order_release);
}
