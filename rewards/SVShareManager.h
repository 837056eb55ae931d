#pragma once

#include <map>

#include "platform/kits/ShareKit.h"
#include "rewards/ISVShareManager.h"

// The one client of the share kit: registers the app, connects the platforms and remembers
// their ids, keys and secrets, builds each share's content and options, and turns the kit's
// reports into the callers' result codes.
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
    void shareWithType(SVShareType type, const std::string& text, sys::ImagePtr image,
                       const std::optional<std::string>& imageUrl, const std::string& url,
                       const std::string& title, ResultBlock result) override;
    bool hasAuthorizedWithType(SVShareType type) const override;
    void authWithType(SVShareType type, ResultBlock result) override;
    void cancelAuthWithType(SVShareType type) override;

    // Whether the type was connected.
    bool hasSet(SVShareType type) const;
    const std::string& ssSinaAppKey() const { return ssSinaAppKey_; }
    const std::string& ssWXAppID() const { return ssWXAppID_; }

    // The content record every share hands the kit.
    static sys::ShareContent shareContent(const std::string& text, sys::ImagePtr image,
                                          const std::optional<std::string>& imageUrl,
                                          const std::string& url, const std::string& title);
    // The share view's and authorisation's options.
    static sys::ShareViewOptions shareViewOptions();

    void resetForTesting();

private:
    SVShareManager() = default;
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
};
