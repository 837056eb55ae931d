#include "platform/kits/ShareKit.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/kits/KitDemoMode.h"
#include "platform/kits/WeChatKit.h"
#include "platform/uikit/Application.h"

namespace sys {

namespace {

const char* platformName(SharePlatform platform) {
    switch (platform) {
        case SharePlatform::WeChatSession:
            return "WeChat friends";
        case SharePlatform::WeChatTimeline:
            return "WeChat moments";
        case SharePlatform::QZone:
            return "QQ zone";
    }
    return "an unknown platform";
}

}  // namespace

ShareKit& ShareKit::shared() {
    static ShareKit& instance = []() -> ShareKit& {
        static ShareKit kit;
        TestReset::add([] { kit.resetForTesting(); });
        return kit;
    }();
    return instance;
}

void ShareKit::registerApp(std::string appKey) {
    std::lock_guard lock(mutex_);
    appKey_ = std::move(appKey);
}

bool ShareKit::isRegistered() const {
    std::lock_guard lock(mutex_);
    return !appKey_.empty();
}

void ShareKit::connectWeChat(SharePlatform platform, std::string appId, std::string appSecret) {
    // Connecting a WeChat platform registers the app id with WeChat's own kit.
    WeChatKit::shared().registerApp(appId);
    std::lock_guard lock(mutex_);
    connections_.push_back({platform, std::move(appId)});
    appSecrets_.push_back(std::move(appSecret));
}

std::vector<ShareKit::Connection> ShareKit::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

bool ShareKit::isConnected(SharePlatform platform) const {
    std::lock_guard lock(mutex_);
    return std::any_of(connections_.begin(), connections_.end(),
                       [platform](const Connection& c) { return c.platform == platform; });
}

void ShareKit::share(SharePlatform platform, ShareContent content, ResultHandler result) {
    const bool connected = isConnected(platform);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({platform, content});
    }
    if (!connected) {
        RunLoop::main().post([platform, result = std::move(result)] {
            if (result) result(platform, ShareState::Fail, "platform not connected");
        });
        return;
    }
    // A new share replaces one that never ended: its handler is told it was cancelled.
    std::optional<std::pair<SharePlatform, ResultHandler>> replaced;
    {
        std::lock_guard lock(mutex_);
        replaced = std::exchange(pending_, std::make_pair(platform, std::move(result)));
    }
    if (replaced && replaced->second) {
        RunLoop::main().post(
            [replaced] { replaced->second(replaced->first, ShareState::Cancel, {}); });
    }
    if (!KitDemoMode::isOn()) return;
    KitDemoMode::log("share kit",
                     std::string("sharing \"") + content.title + "\" to " + platformName(platform));
    RunLoop::main().postAfter(kDemoShareDelay, [platform] {
        KitDemoMode::log("share kit", "shared");
        const WeChatKit& wechat = WeChatKit::shared();
        if (platform != SharePlatform::QZone && !wechat.appId().empty()) {
            // WeChat answers by opening the app with its return URL, as on a phone.
            Application::shared().receiveOpenURL(
                wechat.returnURL(
                    {WeChatResponse::Kind::Message, WeChatResponse::kSuccess, {}, {}, {}}),
                "com.tencent.xin");
        } else {
            ShareKit::shared().finishShare(ShareState::Success);
        }
    });
}

std::vector<ShareKit::ShareRequest> ShareKit::shareRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool ShareKit::isSharing() const {
    std::lock_guard lock(mutex_);
    return pending_.has_value();
}

bool ShareKit::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                             const Value& annotation, std::weak_ptr<WeChatKitDelegate> wxDelegate) {
    (void)sourceApplication;
    (void)annotation;
    bool connected = false;
    {
        std::lock_guard lock(mutex_);
        offeredURLs_.push_back(url);
        connected = !connections_.empty();
    }
    if (!connected) return false;
    const auto response = WeChatKit::shared().responseForURL(url);
    if (!response) return false;
    // WeChat's answer to a share ends that share here; other answers go to the delegate.
    if (response->kind == WeChatResponse::Kind::Message) {
        if (response->errCode == WeChatResponse::kSuccess) {
            finishShare(ShareState::Success);
        } else if (response->errCode == WeChatResponse::kUserCancel) {
            finishShare(ShareState::Cancel);
        } else {
            finishShare(ShareState::Fail, "WeChat error " + std::to_string(response->errCode));
        }
        return true;
    }
    return WeChatKit::shared().handleOpenURL(url, wxDelegate);
}

std::vector<std::string> ShareKit::offeredURLs() const {
    std::lock_guard lock(mutex_);
    return offeredURLs_;
}

void ShareKit::finishShare(ShareState state, std::string error) {
    std::optional<std::pair<SharePlatform, ResultHandler>> pending;
    {
        std::lock_guard lock(mutex_);
        pending = std::exchange(pending_, std::nullopt);
    }
    if (pending && pending->second) pending->second(pending->first, state, error);
}

void ShareKit::resetForTesting() {
    std::lock_guard lock(mutex_);
    appKey_.clear();
    connections_.clear();
    appSecrets_.clear();
    requests_.clear();
    pending_.reset();
    offeredURLs_.clear();
}

}  // namespace sys
