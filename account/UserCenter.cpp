#include "account/UserCenter.h"

#include <filesystem>

#include "chat/LianxuPushManger.h"
#include "platform/foundation/File.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/Application.h"
#include "shell/HttpRequestEngine.h"
#include "ui/NSMutableDictionary_Shortcuts.h"

namespace {

constexpr const char* kMobileLoginPath = "api/user/mobile_login";

// A text parameter, or none (which leaves the key out) when it is empty.
sys::Value optionalText(const std::string& text) {
    return text.empty() ? sys::Value() : sys::Value(text);
}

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

void UserCenter::loginWithMobile(const std::string& mobile, const std::string& authCode,
                                 const sys::Value& extraInfo, UserCenterLoginCallBack callBack) {
    auto params = std::make_shared<sys::Dictionary>();
    if (const auto extra = extraInfo.asDictionary()) {
        for (const auto& [key, value] : *extra) params->set(key, value);
    }
    setObjectOrNil(*params, "code", optionalText(authCode));
    setObjectOrNil(*params, "mobile", optionalText(mobile));
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kMobileLoginPath, HttpRequestEngine::kPost, 0, sys::Value(params), nullptr,
        [callBack](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            sharedInstance().finishLogin(TNDataWrapper::dataWrapperWithObject(reply), callBack);
        },
        [callBack](const std::shared_ptr<RequestOperation>&, const sys::Error& error) {
            if (callBack) callBack(false, false, error.domain, nullptr);
        });
}

void UserCenter::resetForTesting() {
    std::lock_guard lock(mutex_);
    currentUser_.reset();
    extraInfo_ = {};
    loginCallBack_ = nullptr;
    restored_.store(false, std::memory_order_release);
}
