#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"

namespace sys {
class WeChatKitDelegate;
}

// The share facade over the share kit.
class SVShare {
public:
    // Share types of the kit.
    static constexpr std::int64_t kShareTypeQQSpace = 6;
    static constexpr std::int64_t kShareTypeWeixiSession = 22;
    static constexpr std::int64_t kShareTypeWeixiTimeline = 23;
    // Share states: 1 success, 2 failure, 3 cancelled.
    using ResultBlock =
        std::function<void(std::int64_t shareType, std::int64_t state, const std::string& error)>;

    static SVShare& sharedInstance();
    SVShare(const SVShare&) = delete;
    SVShare& operator=(const SVShare&) = delete;

    // Registers the share kit with its app key and connects WeChat friends and moments with
    // the WeChat app id.
    void initialize();
    // Hands an opened URL to the share kit; answers whether it took it.
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication,
                       const sys::Value& annotation,
                       std::weak_ptr<sys::WeChatKitDelegate> wxDelegate);
    // Shares one content to one platform; `result` hears the end once.
    void shareWithType(std::int64_t shareType, const std::string& text, sys::ImagePtr image,
                       const std::string& imageUrl, const std::string& url,
                       const std::string& title, ResultBlock result);

private:
    SVShare() = default;
};
