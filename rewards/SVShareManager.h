#pragma once

#include <map>

#include "platform/kits/ShareKit.h"
#include "rewards/ISVShareManager.h"

// The one client of the share kit: registers the app, connects the platforms and remembers
// their ids, keys and secrets, builds each share's content and options, turns the kit's
// reports into the callers' result codes, and passes the kit's screens about to show to the
// block set for them.
class SVShareManager : public ISVShareManager {
public:
    static constexpr const char* kNotConfigured = "未配置第三方平台参数";

    static SVShareManager& sharedInstance();
    SVShareManager(const SVShareManager&) = delete;
    SVShareManager& operator=(const SVShareManager&) = delete;

    void registerAppWithKeyOfKit(const std::string& appKey) override;
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication,
                       const sys::Value& annotation,
                       std::weak_ptr<sys::WeChatKitDelegate> wxDelegate) override;
    void setBlockViewControllerWillShow(ViewControllerBlock block) override;
    std::vector<SVShareType> getConnectedShareTypeArray() const override;
    std::optional<std::string> getAppIdWithType(SVShareType type) const override;
    std::optional<std::string> getAppKeyWithType(SVShareType type) const override;
    std::optional<std::string> getAppSecretWithType(SVShareType type) const override;
    void connectMail() override;
    void connectSMS() override;
    void connectCopy() override;
    void connectSinaWeibo(const std::string& appKey, const std::string& appSecret,
                          const std::string& redirectUri) override;
    void connectTencentWeibo(const std::string& appKey, const std::string& appSecret,
                             const std::string& redirectUri) override;
    void connectDouban(const std::string& appKey, const std::string& appSecret,
                       const std::string& redirectUri) override;
    void connectKaiXin(const std::string& appKey, const std::string& appSecret,
                       const std::string& redirectUri) override;
    void connectWeChatWithAppId(const std::string& appId) override;
    void connectEvernoteCN(const std::string& consumerKey,
                           const std::string& consumerSecret) override;
    void shareText(const std::string& text, sys::ImagePtr image, const std::string& url,
                   const std::string& title, ResultBlock result) override;
    void shareText(const std::string& text, sys::ImagePtr image, const std::string& url,
                   const std::string& title, std::shared_ptr<sys::ViewController> controller,
                   ResultBlock result) override;
    void shareText(const std::string& text, sys::ImagePtr image,
                   const std::optional<std::string>& imageUrl, const std::string& url,
                   const std::string& title, std::shared_ptr<sys::ViewController> controller,
                   ResultBlock result) override;
    void shareWithType(SVShareType type, const std::string& text, sys::ImagePtr image,
                       const std::optional<std::string>& imageUrl, const std::string& url,
                       const std::string& title, ResultBlock result) override;
    bool hasAuthorizedWithType(SVShareType type) const override;
    void authWithType(SVShareType type, ResultBlock result) override;
    void cancelAuthWithType(SVShareType type) override;
    std::shared_ptr<SVShareCredentialInfo> getCredentialInfo(SVShareType type) const override;
    void getUserInfoWithType(SVShareType type, UserInfoBlock result) override;
    void followUserWithType(SVShareType type, const std::string& userName,
                            FollowBlock result) override;
    std::string getClientNameWithType(SVShareType type) const override;
    sys::ImagePtr getClientIconWithType(SVShareType type) const override;

    // Whether the type was connected.
    bool hasSet(SVShareType type) const;
    // The kit is about to show `viewController` for `shareType`: the block set for it hears.
    void viewOnWillDisplay(const std::shared_ptr<sys::ViewController>& viewController,
                           SVShareType shareType);
    const std::string& ssSinaAppKey() const { return ssSinaAppKey_; }
    const std::string& ssWXAppID() const { return ssWXAppID_; }

    // The content record every share hands the kit.
    static sys::ShareContent shareContent(const std::string& text, sys::ImagePtr image,
                                          const std::optional<std::string>& imageUrl,
                                          const std::string& url, const std::string& title);
    // The share view's and authorisation's options, with this manager told of the kit's
    // screens.
    sys::ShareViewOptions shareViewOptions() const;

    void resetForTesting();

private:
    SVShareManager();
    void connectWithoutCredentials(SVShareType type);
    void connectWithCredentials(SVShareType type, const std::string& appKey,
                                const std::string& appSecret, const std::string& redirectUri);
    void record(SVShareType type);

    std::vector<SVShareType> arrayShareType_;
    std::map<SVShareType, std::string> dictAppId_;
    std::map<SVShareType, std::string> dictAppKey_;
    std::map<SVShareType, std::string> dictAppSecret_;
    std::string ssSinaAppKey_;
    std::string ssWXAppID_;
    ViewControllerBlock blockViewContrllorWillShow_;
    // Hands the kit's screens to viewOnWillDisplay (the kit holds its delegates weakly).
    std::shared_ptr<sys::ShareViewDelegate> viewDelegate_;
};
