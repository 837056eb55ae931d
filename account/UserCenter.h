#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "account/Session.h"
#include "account/SessionSteps.h"
#include "account/UserInfo.h"
#include "platform/foundation/Value.h"
#include "platform/kits/WeChatKit.h"
#include "shell/TNDataWrapper.h"

namespace sys {
class ProgressHUD;
}

inline constexpr const char* UserCenterLoginNotification = "UserCenterLoginNotification";
inline constexpr const char* UserCenterLogoutNotification = "UserCenterLogoutNotification";

// The outcome of a login: (success, a flag both logins pass as false, the text to show on
// failure, the signed-in user on success).
using UserCenterLoginCallBack = std::function<void(
    bool success, bool, std::optional<std::string> message, std::shared_ptr<UserInfo> user)>;

// The session: who is signed in. The signed-in user is kept in the property list
// "currentLoginUser" in the Library folder (owner-only, since it holds the access token) and
// restored on the first use in a process, when that user has finished onboarding; the
// restored user's IM account is then logged in. A damaged user file is kept aside as
// "currentLoginUser.damaged-<UTC time>" and the session starts signed out; one that cannot be
// read is left as it is (see sys::StoredDictionary).
class UserCenter {
public:
    static UserCenter& sharedInstance();

    UserCenter(const UserCenter&) = delete;
    UserCenter& operator=(const UserCenter&) = delete;

    // Whether the current user has a non-empty id.
    static bool hasLogin();
    // The current user's id, "" when signed out.
    static std::string currentUserID();
    // The current user's access token, "" when signed out.
    static std::string currentUserAccessToken();
    // 1 man, 0 goddess; 0 when signed out.
    static std::int64_t currentUserGender();

    // The current user itself (editors change it and save it again); null when signed out.
    std::shared_ptr<UserInfo> currentUserInfo() const;
    // Makes `user` the current user, then writes its stored subset to the user file. False
    // when the file could not be written (the user is current all the same, the old file
    // stays) or when `user` is null (nothing changes). Posts nothing.
    bool saveCurrentUser(std::shared_ptr<UserInfo> user);
    // The user of the service reply's "data" becomes current and is saved (saveCurrentUser);
    // returns it. The user saved is the session's own: a reply naming another user, or sent
    // signed out, changes nothing and returns null; one naming nobody keeps the session's id. A
    // reply to a request sent under a session that no longer stands (a logout or another
    // sign-in since) changes nothing and returns null.
    std::shared_ptr<UserInfo> saveUserOfReply(const TNDataWrapper& reply, const Session& sentUnder);
    // Signed in: ends the session, removes the user file, forgets the user, posts
    // UserCenterLogoutNotification and sets the icon badge to -1. Signed out: nothing.
    void logout();

    // The end of every successful login: a new session begins, the user of the reply's "data"
    // becomes current and is saved, UserCenterLoginNotification is posted, then `callBack` gets
    // (true, false, none, the user). Runs on the main thread.
    void finishLogin(const TNDataWrapper& reply, const UserCenterLoginCallBack& callBack);

    // Signs in with a mobile number and its SMS code: POST "api/user/mobile_login" with the
    // extra parameters, "code" and "mobile" (an empty value leaves its key out). Success ends
    // in finishLogin; a refusal or a transport failure gives (false, false, the error's text,
    // none).
    void loginWithMobile(const std::string& mobile, const std::string& authCode,
                         const sys::Value& extraInfo, UserCenterLoginCallBack callBack);

    // Signs in with WeChat: keeps the callback and the extra parameters, then asks the WeChat
    // app for an authorisation (scope "snsapi_userinfo") that carries a fresh random state.
    // The answer comes back through onResp. The sign-in belongs to the session it began under:
    // it goes on only while that session stands (nobody signed in or out since).
    void authWithWechatWithCallback(UserCenterLoginCallBack callBack, sys::Value extraInfo);
    // An authorisation response of the WeChat app: one that carries the state of the request
    // in progress and errCode 0 goes on to getAccessToken; a refusal, a cancel or any other
    // state ends the login silently, and so does an answer that comes after the session the
    // login began under has ended. Each state is taken once.
    void onResp(const sys::WeChatResponse& response);
    // Exchanges the authorisation code for an access token and the user's WeChat profile
    // through WeChat's web API (the "wechat_api_host" setting), then signs in with the profile
    // at "api/user/weixin_login" (the fields signed before the request engine signs the whole).
    // A failed exchange gives (false, false, "微信授权失败，请重试", none), a refused or failed
    // login (false, false, "登录失败，请检查网络", none). A progress HUD covers the key window
    // meanwhile. Every step belongs to the session current now: once it has ended, the next
    // step takes the HUD away and does nothing else (no callback, nobody signed in).
    void getAccessToken(const std::string& code);

    // Extra request parameters kept for the WeChat login in progress.
    const sys::Value& extraInfo() const { return extraInfo_; }
    void setExtraInfo(sys::Value extraInfo) { extraInfo_ = std::move(extraInfo); }
    // The callback of the WeChat login in progress.
    const UserCenterLoginCallBack& loginCallBack() const { return loginCallBack_; }
    void setLoginCallBack(UserCenterLoginCallBack callBack) {
        loginCallBack_ = std::move(callBack);
    }

    // The session now (Session::current()).
    Session currentSession() const;
    // Whether `session` is still the session now.
    bool sessionStands(const Session& session) const;

    // Forgets the session in memory; the next use restores it from the sandbox again.
    void resetForTesting();

private:
    UserCenter() = default;

    // The user of the reply's "data" (`unnamedID` when it names none), keeping the current
    // user's IM password when the reply has none.
    std::shared_ptr<UserInfo> userOfReply(const TNDataWrapper& reply,
                                          const std::string& unnamedID = {}) const;
    // Restores the stored user once after creation (or after a reset).
    void restoreIfNeeded();
    // The client of WeChat's web API host, made again when the setting changes.
    InSessionHttpClient& weChatClient();
    // What WeChat's web API granted for the authorisation code.
    struct WeChatGrant {
        std::string accessToken;
        std::string openid;
    };
    // One exchange of a WeChat code for a sign-in: the session it runs under and its HUD.
    struct WeChatSignIn {
        Session session;
        std::weak_ptr<sys::ProgressHUD> hud;

        // Under the session now, with a HUD over the key window.
        static WeChatSignIn begin();
        // Takes the HUD away.
        void end(bool animated) const;
    };
    void requestWeChatProfile(const WeChatSignIn& signIn, const std::string& accessToken,
                              const std::string& openid);
    void loginWithWeChatProfile(const WeChatSignIn& signIn, sys::Value profile,
                                const WeChatGrant& grant);
    void endWeChatLogin(const WeChatSignIn& signIn, bool animated, const std::string& message);

    mutable std::mutex mutex_;
    std::atomic<bool> restored_{false};
    // Guarded by mutex_: the request engine reads the token from worker threads.
    std::shared_ptr<UserInfo> currentUser_;
    // Counts the sessions of this process: each login, logout and reset begins another, so a
    // session taken before never stands again.
    std::uint64_t sessionSerial_ = 1;
    sys::Value extraInfo_;
    UserCenterLoginCallBack loginCallBack_;
    // The state of the WeChat authorisation in progress; empty when none is awaited.
    std::string weChatState_;
    // The session the awaited WeChat authorisation was asked for under.
    std::optional<Session> weChatBegunUnder_;
    std::unique_ptr<InSessionHttpClient> weChatClient_;
};
