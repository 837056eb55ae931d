/*
 * Declares the singleton through which the app reaches the ISVShareManager operations. Platforms
 * are connected first: initialize registers the kit and adds the two WeChat types, and the connect
 * methods add others. The share sheet then offers what is connected, and sign-in asks for it too.
 * Results come back through blocks.
 */
#pragma once

#include "rewards/ISVShareManager.h"

// The one door of the client to the share kit: every operation goes on unchanged to the shared
// SVShareManager.
class SVShare : public ISVShareManager {
public:
    // The reference stays valid until the program's end; there is nothing to release.
    static SVShare& sharedInstance();
    SVShare(const SVShare&) = delete;
    SVShare& operator=(const SVShare&) = delete;

    // Registers the share kit with its app key and connects WeChat friends and moments with
    // the WeChat app id.
    void initialize();

    void registerAppWithKeyOfKit(const std::string& appKey) override;
    bool handleOpenURL(const std::string& url, const std::string& sourceApplication,
                       const sys::Value& annotation,
                       std::weak_ptr<sys::WeChatKitDelegate> wxDelegate) override;
    // One block is held at a time: a new one replaces the last, and an empty one ends the notices.
    void setBlockViewControllerWillShow(ViewControllerBlock block) override;
    std::vector<SVShareType> getConnectedShareTypeArray() const override;
    // This and the two getters below answer nullopt when nothing was recorded for the type, which
    // differs from a recorded empty text.
    std::optional<std::string> getAppIdWithType(SVShareType type) const override;
    std::optional<std::string> getAppKeyWithType(SVShareType type) const override;
    std::optional<std::string> getAppSecretWithType(SVShareType type) const override;
    // Mail, SMS and copy need no credentials, so the key and secret getters find nothing for them.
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
    // One app id connects two share types, friends and moments.
    void connectWeChatWithAppId(const std::string& appId) override;
    void connectEvernoteCN(const std::string& consumerKey,
                           const std::string& consumerSecret) override;
    // The block may be empty in the share calls. Otherwise it is called for the kit's final report
    // alone, and not for steps on the way.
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
    // The block gets an error text for a failure; success and cancel come with an empty one.
    void authWithType(SVShareType type, ResultBlock result) override;
    void cancelAuthWithType(SVShareType type) override;
    // Never null, also for a type without an authorisation, so ask available() before using the
    // values.
    std::shared_ptr<SVShareCredentialInfo> getCredentialInfo(SVShareType type) const override;
    // The user object is passed even when the fetch failed, so read the state first.
    void getUserInfoWithType(SVShareType type, UserInfoBlock result) override;
    void followUserWithType(SVShareType type, const std::string& userName,
                            FollowBlock result) override;
    std::string getClientNameWithType(SVShareType type) const override;
    sys::ImagePtr getClientIconWithType(SVShareType type) const override;

private:
    // Private, so that sharedInstance holds the one instance.
    SVShare() = default;
};
