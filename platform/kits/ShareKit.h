#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"

namespace sys {

class WeChatKitDelegate;

// The platforms the share kit can share to (the kit's own numbering).
enum class SharePlatform : std::int64_t {
    QZone = 6,
    WeChatSession = 22,
    WeChatTimeline = 23,
};

enum class ShareState : std::int64_t { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };

// One content to share, built before it is handed to the kit.
struct ShareContent {
    std::string text;
    ImagePtr image;
    std::string imageUrl;
    std::string url;
    std::string title;
};

// The share kit's client: registered with the app key, connected to the platforms it may share
// to, it shares one content to one platform and reports the outcome once. Opened URLs are
// offered to it (WeChat's returns go on to the WeChat kit). This implementation records what
// the app asked; tests (and the demo) end a share with finishShare().
class ShareKit {
public:
    using ResultHandler =
        std::function<void(SharePlatform platform, ShareState state, const std::string& error)>;
    struct Connection {
        SharePlatform platform;
        std::string appId;
        friend bool operator==(const Connection&, const Connection&) = default;
    };
    struct ShareRequest {
        SharePlatform platform;
        ShareContent content;
    };

    static constexpr double kDemoShareDelay = 0.5;

    static ShareKit& shared();
    ShareKit(const ShareKit&) = delete;
    ShareKit& operator=(const ShareKit&) = delete;

    // The key and the secrets are kept and never logged.
    void registerApp(std::string appKey);
    bool isRegistered() const;
    // Also registers the app id with the WeChat kit, as the share kit does on a phone.
    void connectWeChat(SharePlatform platform, std::string appId, std::string appSecret);
    std::vector<Connection> connections() const;

    // Shares the content; `result` hears the outcome once. A platform that was never connected
    // fails at once (on the run loop).
    void share(SharePlatform platform, ShareContent content, ResultHandler result);
    std::vector<ShareRequest> shareRequests() const;
    // The share in progress, if any.
    bool isSharing() const;

    // True when the URL is a return from a connected platform (it then went to the WeChat kit
    // with `wxDelegate`).
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication,
                       const Value& annotation, std::weak_ptr<WeChatKitDelegate> wxDelegate);
    std::vector<std::string> offeredURLs() const;

    // ---- The platform's side: ends the share in progress; nothing when none is.
    void finishShare(ShareState state, std::string error = {});

    void resetForTesting();

private:
    ShareKit() = default;
    bool isConnected(SharePlatform platform) const;

    mutable std::mutex mutex_;
    std::string appKey_;
    std::vector<Connection> connections_;
    std::vector<std::string> appSecrets_;
    std::vector<ShareRequest> requests_;
    std::optional<std::pair<SharePlatform, ResultHandler>> pending_;
    std::vector<std::string> offeredURLs_;
};

}  // namespace sys
