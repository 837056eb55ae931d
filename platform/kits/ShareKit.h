#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/BoundStep.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"

namespace sys {

class ViewController;
class WeChatKitDelegate;

// The platforms the share kit knows (the kit's own numbering).
enum class SharePlatform : std::int64_t {
    SinaWeibo = 1,
    TencentWeibo = 2,
    Douban = 5,
    QZone = 6,
    Kaixin = 8,
    Evernote = 12,
    Mail = 18,
    SMS = 19,
    Copy = 21,
    WeChatSession = 22,
    WeChatTimeline = 23,
};

enum class ShareState : std::int64_t { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };

// The picture of a share: the one behind an address, or an image made into PNG.
struct SharePicture {
    std::optional<std::string> url;
    ImagePtr image;
    bool empty() const { return !url && !image; }
};

// The QQ-zone part the kit adds to a content.
struct QZoneUnit {
    std::string title;
    std::string url;
    std::string summary;
    SharePicture picture;
    std::int64_t type = 0;
};

// One content record, built by the caller and handed to the kit.
struct ShareContent {
    std::string content;
    std::string defaultContent;
    SharePicture picture;
    std::string title;
    std::string url;
    std::string description;
    std::int64_t mediaType = 0;
    std::optional<QZoneUnit> qzone;
};

// Told before the kit shows one of its own screens (its share editor for a platform), so the
// app may dress it.
class ShareViewDelegate {
public:
    virtual ~ShareViewDelegate() = default;
    virtual void viewOnWillDisplay(const std::shared_ptr<ViewController>& viewController,
                                   SharePlatform platform) = 0;
};

// How the kit shows its share view and asks for authorisation.
struct ShareViewOptions {
    std::string title;
    bool autoAuthorise = false;
    bool hideBranding = false;
    std::int64_t authViewStyle = 0;
    bool oneKeyShareList = false;
    bool keyboardShownOnOpen = false;
    bool topicButtonShown = false;
    // The editor's buttons that stay hidden ("camera", "mention", "qq", "wechat friends"...).
    std::vector<std::string> hiddenEditorButtons;
    std::weak_ptr<ShareViewDelegate> viewDelegate;
};

// Where the kit's screens go: on a phone, the screen given as its container (else its own).
struct ShareContainer {
    std::shared_ptr<ViewController> phoneContainer;
};

// A platform user as the kit fetched it.
struct ShareUser {
    std::string uid;
    std::int64_t gender = 0;
    std::string nickname;
    std::string profileImage;
    std::string birthday;
    std::string verifyReason;
    std::int64_t verifyType = 0;
    std::string url;
    std::int64_t followerCount = 0;
    std::int64_t friendCount = 0;
    std::int64_t shareCount = 0;
    std::int64_t level = 0;
    Value educations;
    Value works;
    std::string aboutMe;
    Value sourceData;  // the platform's own record
};

// What an authorisation on a platform left with the kit.
struct ShareCredential {
    std::string uid;
    std::string token;
    std::string secret;
    double expired = 0;  // seconds since 1970
    Value extInfo;
    bool available = false;
};

// An app key, secret and redirect address of a platform connection (each may be empty).
struct ShareCredentials {
    std::string appKey;
    std::string appSecret;
    std::string redirectUri;
};

// The share kit's client: registered with the app key, connected to the platforms it may share
// to, it shows its share view for one platform and reports what happens: a start (end flag
// false), then one final report (end flag true); its action sheet lets the person pick the
// platform first. Opened URLs are offered to it (WeChat's answers to other requests go on to
// the WeChat kit). It also authorises the app on a platform, keeps the credential, fetches the
// platform user and follows accounts there. This implementation records what the app asked
// and shows no screen of its own (its screens stand for the platforms' apps, as on a phone):
// before its share editor would show, the options' view delegate hears it with the screen;
// tests (and the demo) end a share with report(), pick in the sheet with pickInActionSheet()
// and answer the other requests with their finish calls. Keys, secrets and tokens are kept in
// memory and never logged.
class ShareKit {
public:
    using ReportHandler = BoundStep<void(SharePlatform platform, ShareState state,
                                         const std::string& error, bool end)>;
    using AuthHandler =
        BoundStep<void(SharePlatform platform, ShareState state, const std::string& error)>;
    using UserInfoHandler =
        BoundStep<void(bool result, const ShareUser& user, const std::string& error)>;
    using FollowHandler = BoundStep<void(ShareState state, const std::string& error)>;
    struct Connection {
        SharePlatform platform;
        std::string appId;
        friend bool operator==(const Connection&, const Connection&) = default;
    };
    struct ShareRequest {
        SharePlatform platform;
        ShareContent content;
        ShareViewOptions options;
    };
    struct ActionSheetRequest {
        std::vector<SharePlatform> platforms;
        ShareContent content;
        ShareViewOptions options;
        bool statusBarTips = false;
        std::shared_ptr<ViewController> phoneContainer;
    };
    struct FollowRequest {
        SharePlatform platform;
        std::int64_t fieldType = 0;  // 1: the account's name
        std::string account;
    };

    static constexpr double kDemoShareDelay = 0.5;

    static ShareKit& shared();
    ShareKit(const ShareKit&) = delete;
    ShareKit& operator=(const ShareKit&) = delete;

    void registerApp(std::string appKey);
    bool isRegistered() const;
    bool singleSignOnEnabled() const;
    void setSingleSignOnEnabled(bool on);
    // WeChat friends and moments; also registers the app id with the WeChat kit, as the share
    // kit does on a phone.
    void connectWeChat(std::string appId);
    // Any other platform, with what it needs (nothing for mail, SMS and copy).
    void connectPlatform(SharePlatform platform, ShareCredentials credentials);
    std::vector<Connection> connections() const;

    // Shows the share view for `platform`; `report` hears the start and the end. A platform
    // that was never connected fails at once (on the run loop). A new share ends one still
    // open as cancelled.
    void showShareView(SharePlatform platform, ShareContent content, ShareViewOptions options,
                       ReportHandler report);
    std::vector<ShareRequest> shareRequests() const;
    bool isSharing() const;
    // The container the kit uses unless told otherwise: no screen of the app's.
    ShareContainer defaultContainer() const { return {}; }
    // Lists `platforms` for the person to pick one; the share then goes on as showShareView's
    // for that platform, with its start and end reported. An open sheet or share is cancelled
    // (a sheet under its first platform).
    void showActionSheet(ShareContainer container, std::vector<SharePlatform> platforms,
                         ShareContent content, bool statusBarTips, ShareViewOptions options,
                         ReportHandler report);
    std::vector<ActionSheetRequest> actionSheetRequests() const;

    // Authorises the app on a platform; `result` hears the outcome once.
    void authorize(SharePlatform platform, AuthHandler result);
    bool hasAuthorized(SharePlatform platform) const;
    void cancelAuthorization(SharePlatform platform);
    // The credential an authorisation left; none before one or after it was cancelled.
    std::optional<ShareCredential> credential(SharePlatform platform) const;
    // Fetches the user the app is authorised as on the platform; `result` hears it once.
    void getUserInfo(SharePlatform platform, UserInfoHandler result);
    // Follows an account on the platform; `result` hears the outcome once.
    void followUser(SharePlatform platform, std::int64_t fieldType, std::string account,
                    FollowHandler result);
    std::vector<FollowRequest> followRequests() const;
    // The platform's name and icon as the kit shows them (no icon for platforms it draws
    // none of).
    static std::string clientName(SharePlatform platform);
    static ImagePtr clientIcon(SharePlatform platform);

    // True when the URL is a return from a connected platform (it then went to the WeChat kit
    // with `wxDelegate`).
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication,
                       const Value& annotation, std::weak_ptr<WeChatKitDelegate> wxDelegate);
    std::vector<std::string> offeredURLs() const;

    // ---- The platform's side.
    // Reports on the share in progress; a report with `end` closes it. Nothing when none is.
    void report(ShareState state, std::string error = {}, bool end = true);
    // The end of the share in progress.
    void finishShare(ShareState state, std::string error = {}) {
        report(state, std::move(error), true);
    }
    // The person picks a platform in the open action sheet; false when none is open or the
    // sheet does not list it.
    bool pickInActionSheet(SharePlatform platform);
    // Ends the authorisation in progress; a success keeps `credential` (made available).
    void finishAuthorization(ShareState state, std::string error = {},
                             ShareCredential credential = {});
    // Ends the user fetch in progress.
    void finishUserInfo(bool result, ShareUser user, std::string error = {});
    // Ends the follow in progress.
    void finishFollow(ShareState state, std::string error = {});

    void resetForTesting();

private:
    ShareKit() = default;
    bool isConnected(SharePlatform platform) const;
    void recordConnection(SharePlatform platform, std::string appId);
    void answerShareInDemo(SharePlatform platform, const std::string& title);
    // Opens the share for `platform`: fails at once when it is not connected, otherwise
    // cancels an open one, reports the start and tells the view delegate.
    void openShare(SharePlatform platform, const std::string& title,
                   const std::weak_ptr<ShareViewDelegate>& viewDelegate, ReportHandler report);
    // Ends an open share or sheet as cancelled (a new one takes its place).
    void cancelOpenShare();

    struct OpenSheet {
        std::vector<SharePlatform> platforms;
        std::string title;
        std::weak_ptr<ShareViewDelegate> viewDelegate;
        ReportHandler report;
    };

    mutable std::mutex mutex_;
    std::string appKey_;
    bool singleSignOn_ = false;
    std::vector<Connection> connections_;
    std::vector<ShareCredentials> credentials_;
    std::vector<ShareRequest> requests_;
    std::optional<std::pair<SharePlatform, ReportHandler>> pending_;
    std::optional<OpenSheet> sheet_;
    std::vector<ActionSheetRequest> sheetRequests_;
    std::optional<std::pair<SharePlatform, AuthHandler>> pendingAuth_;
    std::map<SharePlatform, ShareCredential> authorizations_;
    std::optional<UserInfoHandler> pendingUserInfo_;
    std::optional<FollowHandler> pendingFollow_;
    std::vector<FollowRequest> follows_;
    std::vector<std::string> offeredURLs_;
};

}  // namespace sys
