#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"

namespace sys {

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
};

// An app key, secret and redirect address of a platform connection (each may be empty).
struct ShareCredentials {
    std::string appKey;
    std::string appSecret;
    std::string redirectUri;
};

// The share kit's client: registered with the app key, connected to the platforms it may share
// to, it shows its share view for one platform and reports what happens: a start (end flag
// false), then one final report (end flag true). Opened URLs are offered to it (WeChat's
// answers to other requests go on to the WeChat kit). This implementation records what the
// app asked; tests (and the demo) end a share with report(). Keys and secrets are kept and
// never logged.
class ShareKit {
public:
    using ReportHandler = std::function<void(SharePlatform platform, ShareState state,
                                             const std::string& error, bool end)>;
    using AuthHandler =
        std::function<void(SharePlatform platform, ShareState state, const std::string& error)>;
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

    // Authorises the app on a platform; `result` hears the outcome once.
    void authorize(SharePlatform platform, AuthHandler result);
    bool hasAuthorized(SharePlatform platform) const;
    void cancelAuthorization(SharePlatform platform);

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
    // Ends the authorisation in progress.
    void finishAuthorization(ShareState state, std::string error = {});

    void resetForTesting();

private:
    ShareKit() = default;
    bool isConnected(SharePlatform platform) const;
    void recordConnection(SharePlatform platform, std::string appId);
    void answerShareInDemo(SharePlatform platform, const std::string& title);

    mutable std::mutex mutex_;
    std::string appKey_;
    bool singleSignOn_ = false;
    std::vector<Connection> connections_;
    std::vector<ShareCredentials> credentials_;
    std::vector<ShareRequest> requests_;
    std::optional<std::pair<SharePlatform, ReportHandler>> pending_;
    std::optional<std::pair<SharePlatform, AuthHandler>> pendingAuth_;
    std::set<SharePlatform> authorized_;
    std::vector<std::string> offeredURLs_;
};

}  // namespace sys
