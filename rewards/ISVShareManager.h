#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Image.h"
#include "rewards/SVShareCredentialInfo.h"
#include "rewards/SVShareUserInfo.h"

namespace sys {
class ViewController;
class WeChatKitDelegate;
}  // namespace sys

// A platform code of the share kit: 1 Sina Weibo, 2 Tencent Weibo, 5 Douban, 6 QQ zone,
// 8 Kaixin, 12 Evernote, 18 mail, 19 SMS, 21 copy, 22 WeChat friends, 23 WeChat moments.
using SVShareType = std::int64_t;

// What the share facade and its manager both offer.
class ISVShareManager {
public:
    // (type the share started with, state 1 success / 2 failure / 3 cancelled, the kit's error
    // text or "").
    using ResultBlock =
        std::function<void(SVShareType type, std::int64_t state, const std::string& error)>;
    // The kit is about to show one of its screens.
    using ViewControllerBlock = std::function<void(const std::shared_ptr<sys::ViewController>&)>;
    // (type, the platform user, state 1 fetched / 2 not, the kit's error text or "").
    using UserInfoBlock =
        std::function<void(SVShareType type, const std::shared_ptr<SVShareUserInfo>& user,
                           std::int64_t state, const std::string& error)>;
    // (type, whether the account is followed now, the kit's error text or "").
    using FollowBlock =
        std::function<void(SVShareType type, bool followed, const std::string& error)>;

    static constexpr SVShareType kShareTypeSinaWeibo = 1;
    static constexpr SVShareType kShareTypeTencentWeibo = 2;
    static constexpr SVShareType kShareTypeDouBan = 5;
    static constexpr SVShareType kShareTypeQQSpace = 6;
    static constexpr SVShareType kShareTypeKaiXin = 8;
    static constexpr SVShareType kShareTypeEvernote = 12;
    static constexpr SVShareType kShareTypeMail = 18;
    static constexpr SVShareType kShareTypeSMS = 19;
    static constexpr SVShareType kShareTypeCopy = 21;
    static constexpr SVShareType kShareTypeWeixiSession = 22;
    static constexpr SVShareType kShareTypeWeixiTimeline = 23;

    virtual ~ISVShareManager() = default;

    virtual void registerAppWithKeyOfKit(const std::string& appKey) = 0;
    virtual bool handleOpenURL(const std::string& url, const std::string& sourceApplication,
                               const sys::Value& annotation,
                               std::weak_ptr<sys::WeChatKitDelegate> wxDelegate) = 0;
    virtual void setBlockViewControllerWillShow(ViewControllerBlock block) = 0;
    virtual std::vector<SVShareType> getConnectedShareTypeArray() const = 0;
    virtual std::optional<std::string> getAppIdWithType(SVShareType type) const = 0;
    virtual std::optional<std::string> getAppKeyWithType(SVShareType type) const = 0;
    virtual std::optional<std::string> getAppSecretWithType(SVShareType type) const = 0;
    virtual void connectMail() = 0;
    virtual void connectSMS() = 0;
    virtual void connectCopy() = 0;
    virtual void connectSinaWeibo(const std::string& appKey, const std::string& appSecret,
                                  const std::string& redirectUri) = 0;
    virtual void connectTencentWeibo(const std::string& appKey, const std::string& appSecret,
                                     const std::string& redirectUri) = 0;
    virtual void connectDouban(const std::string& appKey, const std::string& appSecret,
                               const std::string& redirectUri) = 0;
    virtual void connectKaiXin(const std::string& appKey, const std::string& appSecret,
                               const std::string& redirectUri) = 0;
    virtual void connectWeChatWithAppId(const std::string& appId) = 0;
    virtual void connectEvernoteCN(const std::string& consumerKey,
                                   const std::string& consumerSecret) = 0;
    // Shares through the kit's action sheet of the connected platforms (the person picks one);
    // with a view controller, the kit's screens go over it. Without a picture address, an
    // image is the picture.
    virtual void shareText(const std::string& text, sys::ImagePtr image, const std::string& url,
                           const std::string& title, ResultBlock result) = 0;
    virtual void shareText(const std::string& text, sys::ImagePtr image, const std::string& url,
                           const std::string& title,
                           std::shared_ptr<sys::ViewController> controller, ResultBlock result) = 0;
    virtual void shareText(const std::string& text, sys::ImagePtr image,
                           const std::optional<std::string>& imageUrl, const std::string& url,
                           const std::string& title,
                           std::shared_ptr<sys::ViewController> controller, ResultBlock result) = 0;
    // Shares to one platform through the kit's share view. A picture address (even "") wins
    // over an image; `result` hears the final report once.
    virtual void shareWithType(SVShareType type, const std::string& text, sys::ImagePtr image,
                               const std::optional<std::string>& imageUrl, const std::string& url,
                               const std::string& title, ResultBlock result) = 0;
    virtual bool hasAuthorizedWithType(SVShareType type) const = 0;
    virtual void authWithType(SVShareType type, ResultBlock result) = 0;
    virtual void cancelAuthWithType(SVShareType type) = 0;
    // The credential the kit keeps for the platform (empty and unavailable without one).
    virtual std::shared_ptr<SVShareCredentialInfo> getCredentialInfo(SVShareType type) const = 0;
    virtual void getUserInfoWithType(SVShareType type, UserInfoBlock result) = 0;
    // Follows the account named `userName` on the platform.
    virtual void followUserWithType(SVShareType type, const std::string& userName,
                                    FollowBlock result) = 0;
    virtual std::string getClientNameWithType(SVShareType type) const = 0;
    virtual sys::ImagePtr getClientIconWithType(SVShareType type) const = 0;
};
