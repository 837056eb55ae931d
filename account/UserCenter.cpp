#include "account/UserCenter.h"

#include <array>
#include <filesystem>
#include <random>

#include "account/SessionSteps.h"
#include "chat/LianxuPushManger.h"
#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StoredDictionary.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/Window.h"
#include "shell/AppKeys.h"
#include "shell/HttpRequestEngine.h"
#include "shell/XAuthSign.h"
#include "ui/NSMutableDictionary_Shortcuts.h"

namespace {

constexpr const char* kMobileLoginPath = "api/user/mobile_login";
constexpr const char* kWeChatLoginPath = "api/user/weixin_login";
constexpr const char* kWeChatAuthFailed = "微信授权失败，请重试";
constexpr const char* kLoginFailed = "登录失败，请检查网络";
constexpr double kWeChatTimeoutSeconds = 15;

// The service's parameters and the fields of WeChat's profile they are copied from.
constexpr std::array<std::pair<const char*, const char*>, 5> kWeChatProfileFields{{
    {"avatar", "headimgurl"},
    {"unionid", "unionid"},
    {"province", "province"},
    {"city", "city"},
    {"nickname", "nickname"},
}};

// 32 hexadecimal digits from the system's random source: what the WeChat app must send back.
std::string freshState() {
    std::random_device random;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string state;
    for (int i = 0; i < 32; ++i) state += "0123456789abcdef"[digit(random)];
    return state;
}

std::shared_ptr<sys::View> keyWindow() {
    return sys::Application::shared().keyWindow();
}

// The caller's extra request parameters (a dictionary, or nothing) over `params`.
void addExtraInfo(sys::Dictionary& params, const sys::Value& extraInfo) {
    if (const auto extra = extraInfo.asDictionary()) {
        for (const auto& [key, value] : *extra) params.set(key, value);
    }
}

// A text parameter, or none (which leaves the key out) when it is empty.
sys::Value optionalText(const std::string& text) {
    return text.empty() ? sys::Value() : sys::Value(text);
}

std::filesystem::path userFilePath() {
    return sys::Paths::library() / "currentLoginUser";
}

// The stored user, or null when there is no file, it cannot be read (left as it is) or it is
// damaged (kept aside).
std::shared_ptr<UserInfo> readStoredUser() {
    const sys::StoredDictionary stored = sys::StoredDictionary::read(userFilePath(), "user center");
    if (stored.state == sys::StoredDictionary::State::OutOfReach) {
        sys::Log::write("user center: " + stored.problem + "; it is left as it is");
    }
    if (stored.state != sys::StoredDictionary::State::Read) return nullptr;
    auto user = std::make_shared<UserInfo>();
    user->parseData(TNDataWrapper::dataWrapperWithObject(sys::Value(stored.values)));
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
    if (!restored) return;
    // The IM login hashes the user's id (the first digest opens libcrypto) and starts the IM
    // worker: on the main loop's next turn, after the launch's first frame, and only for the
    // user still signed in by then.
    postInSession([restored] { LianxuPushManger::sharedInstance().loginTavimore(*restored); });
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

std::shared_ptr<UserInfo> UserCenter::userOfReply(const TNDataWrapper& reply,
                                                  const std::string& unnamedID) const {
    auto user = std::make_shared<UserInfo>();
    user->parseData(reply.getDataWrapperForKey("data"));
    if (user->userID().empty()) user->setUserID(unnamedID);
    // Only the sign-in reply carries the IM password: later replies about the same user keep it.
    if (user->imPassword().empty()) {
        const auto current = currentUserInfo();
        if (current && current->userID() == user->userID() && !current->imPassword().empty()) {
            user->setImPassword(current->imPassword());
        }
    }
    return user;
}

std::shared_ptr<UserInfo> UserCenter::saveUserOfReply(const TNDataWrapper& reply,
                                                      const Session& sentUnder) {
    if (!sessionStands(sentUnder)) {
        sys::Log::write("user center: a reply for a session that has ended changes nothing");
        return nullptr;
    }
    auto user = userOfReply(reply, sentUnder.userID());
    // The session's own user is the one saved: a reply naming somebody else would sign that
    // person in without a login.
    if (!sentUnder.signedIn() || user->userID() != sentUnder.userID()) {
        sys::Log::write("user center: a reply about another user changes nothing");
        return nullptr;
    }
    saveCurrentUser(user);
    return user;
}

Session UserCenter::currentSession() const {
    std::lock_guard lock(mutex_);
    return Session(sessionSerial_, currentUser_ ? currentUser_->userID() : std::string());
}

bool UserCenter::sessionStands(const Session& session) const {
    std::lock_guard lock(mutex_);
    return session.serial_ == sessionSerial_;
}

Session Session::current() {
    return UserCenter::sharedInstance().currentSession();
}

bool Session::stands() const {
    return UserCenter::sharedInstance().sessionStands(*this);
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
        ++sessionSerial_;
    }
    sys::NotificationCenter::defaultCenter().post(UserCenterLogoutNotification);
    sys::Application::shared().setApplicationIconBadgeNumber(-1);
}

void UserCenter::finishLogin(const TNDataWrapper& reply, const UserCenterLoginCallBack& callBack) {
    const auto user = userOfReply(reply);
    {
        std::lock_guard lock(mutex_);
        ++sessionSerial_;
    }
    saveCurrentUser(user);
    sys::NotificationCenter::defaultCenter().post(UserCenterLoginNotification);
    if (callBack) callBack(true, false, std::nullopt, user);
}

void UserCenter::loginWithMobile(const std::string& mobile, const std::string& authCode,
                                 const sys::Value& extraInfo, UserCenterLoginCallBack callBack) {
    auto params = std::make_shared<sys::Dictionary>();
    addExtraInfo(*params, extraInfo);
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

void UserCenter::authWithWechatWithCallback(UserCenterLoginCallBack callBack,
                                            sys::Value extraInfo) {
    loginCallBack_ = std::move(callBack);
    extraInfo_ = std::move(extraInfo);
    weChatState_ = freshState();
    weChatBegunUnder_ = currentSession();
    sys::WeChatKit::shared().sendAuthRequest("snsapi_userinfo", weChatState_);
}

void UserCenter::onResp(const sys::WeChatResponse& response) {
    if (response.kind != sys::WeChatResponse::Kind::Auth) return;
    // A response nobody asked for, or one forged by another app, carries no awaited state.
    const bool awaited = !weChatState_.empty() && response.state == weChatState_;
    if (!awaited) return;
    weChatState_.clear();
    // Somebody signed in (or out) since the person tapped WeChat: the late approval signs
    // nobody in.
    if (!weChatBegunUnder_ || !weChatBegunUnder_->stands()) return;
    if (response.errCode != sys::WeChatResponse::kSuccess) return;
    getAccessToken(response.code);
}

InSessionHttpClient& UserCenter::weChatClient() {
    const std::string host = AppKeys::weChatApiHost();
    if (!weChatClient_ || weChatClient_->baseUrl() != host) {
        sys::HttpLimits limits = sys::HttpLimits::api();
        limits.deadlineSeconds = kWeChatTimeoutSeconds;
        weChatClient_ = std::make_unique<InSessionHttpClient>(host, limits);
        // WeChat answers JSON as text/plain.
        weChatClient_->setAcceptableContentTypes({});
    }
    return *weChatClient_;
}

UserCenter::WeChatSignIn UserCenter::WeChatSignIn::begin() {
    WeChatSignIn signIn{Session::current(), {}};
    if (const auto window = keyWindow())
        signIn.hud = sys::ProgressHUD::showHUDAddedTo(window, true);
    return signIn;
}

void UserCenter::WeChatSignIn::end(bool animated) const {
    if (const auto shown = hud.lock()) {
        shown->setRemoveFromSuperViewOnHide(true);
        shown->hide(animated);
    }
}

void UserCenter::getAccessToken(const std::string& code) {
    const WeChatSignIn signIn = WeChatSignIn::begin();
    // The client escapes each value into the query; the secret goes nowhere else.
    const sys::Value query = sys::Value::dictionary({{"appid", AppKeys::weChatAppId()},
                                                     {"secret", AppKeys::weChatAppSecret()},
                                                     {"code", code},
                                                     {"grant_type", "authorization_code"}});
    // WeChat's answers pass by the request engine: each is heard only under the session the
    // sign-in runs under; one that is no longer heard takes its HUD away, showing nothing else.
    weChatClient().get(
        "sns/oauth2/access_token", query,
        [signIn](const std::shared_ptr<sys::HttpOperation>&, const sys::Value& reply) {
            const std::string accessToken = reply["access_token"].asString();
            const std::string openid = reply["openid"].asString();
            if (!reply.isDictionary() || accessToken.empty() || openid.empty()) {
                sharedInstance().endWeChatLogin(signIn, false, kWeChatAuthFailed);
                return;
            }
            sharedInstance().requestWeChatProfile(signIn, accessToken, openid);
        },
        [signIn](const std::shared_ptr<sys::HttpOperation>&, const sys::Error&) {
            sharedInstance().endWeChatLogin(signIn, false, kWeChatAuthFailed);
        },
        [signIn] { signIn.end(false); });
}

void UserCenter::requestWeChatProfile(const WeChatSignIn& signIn, const std::string& accessToken,
                                      const std::string& openid) {
    const sys::Value query = sys::Value::dictionary(
        {{"access_token", accessToken}, {"openid", openid}, {"lang", "zh_CN"}});
    // The service checks the grant with WeChat before it signs anyone in.
    const WeChatGrant grant{accessToken, openid};
    weChatClient().get(
        "sns/userinfo", query,
        [signIn, grant](const std::shared_ptr<sys::HttpOperation>&, const sys::Value& reply) {
            sys::Value profile = sys::Value::dictionary({});
            if (reply.isDictionary()) {
                for (const auto& [param, field] : kWeChatProfileFields) {
                    if (reply.asDictionary()->contains(field)) {
                        profile.asDictionary()->set(param, reply[field]);
                    }
                }
            }
            sharedInstance().loginWithWeChatProfile(signIn, std::move(profile), grant);
        },
        // Without the profile the service is still asked, with no WeChat field.
        [signIn, grant](const std::shared_ptr<sys::HttpOperation>&, const sys::Error&) {
            sharedInstance().loginWithWeChatProfile(signIn, sys::Value::dictionary({}), grant);
        },
        [signIn] { signIn.end(false); });
}

void UserCenter::loginWithWeChatProfile(const WeChatSignIn& signIn, sys::Value profile,
                                        const WeChatGrant& grant) {
    auto params = profile.asDictionary();
    addExtraInfo(*params, extraInfo_);
    XAuthSign::encryptionWithValueParams(*params);
    // Beside the signed WeChat fields, so the engine's signature covers them too.
    params->set("access_token", grant.accessToken);
    params->set("openid", grant.openid);
    // Sent under the sign-in's own session (its steps run only while it stands): the engine
    // signs somebody in only while nobody else signed in or out since.
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kWeChatLoginPath, HttpRequestEngine::kPost, 0, profile, nullptr,
        [](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            UserCenter& center = sharedInstance();
            const UserCenterLoginCallBack callBack = center.loginCallBack_;
            center.finishLogin(TNDataWrapper::dataWrapperWithObject(reply), callBack);
        },
        // The service's own words are not passed on.
        [signIn](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            sharedInstance().endWeChatLogin(signIn, true, kLoginFailed);
        },
        // However the login ends, the sign-in's HUD goes.
        [signIn] { signIn.end(true); });
}

void UserCenter::endWeChatLogin(const WeChatSignIn& signIn, bool animated,
                                const std::string& message) {
    signIn.end(animated);
    if (const UserCenterLoginCallBack callBack = loginCallBack_) {
        callBack(false, false, message, nullptr);
    }
}

void UserCenter::resetForTesting() {
    std::lock_guard lock(mutex_);
    currentUser_.reset();
    ++sessionSerial_;
    extraInfo_ = {};
    loginCallBack_ = nullptr;
    weChatState_.clear();
    weChatBegunUnder_.reset();
    weChatClient_.reset();
    restored_.store(false, std::memory_order_release);
}
