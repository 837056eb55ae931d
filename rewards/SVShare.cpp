/*
 * Hands share operations to the shared SVShareManager and keeps no state of its own, so a call
 * made here and one made on the manager itself see the same connections. Only initialize adds
 * something: it feeds the app's configured keys to two of the forwarding methods. Images,
 * controllers and blocks arrive by value and are moved on.
 */
#include "rewards/SVShare.h"

#include "rewards/SVShareManager.h"
#include "shell/AppKeys.h"

namespace {

// Looked up at each call, so the manager is built when it is first needed and not together with
// this facade.
SVShareManager& manager() {
    return SVShareManager::sharedInstance();
}

}  // namespace

SVShare& SVShare::sharedInstance() {
    // Built on the first call; the language makes that construction happen once even when several
    // threads ask together.
    static SVShare instance;
    return instance;
}

// The kit gets its key before WeChat is connected to it. Running this again lists no type twice,
// because the manager records each type once. Other platforms need their own connect calls.
void SVShare::initialize() {
    registerAppWithKeyOfKit(AppKeys::shareAppKey());
    connectWeChatWithAppId(AppKeys::weChatAppId());
}

void SVShare::registerAppWithKeyOfKit(const std::string& appKey) {
    manager().registerAppWithKeyOfKit(appKey);
}

// The answer returned is the kit's own. The delegate stays a weak pointer all the way, so passing
// it does not keep its owner alive.
bool SVShare::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                            const sys::Value& annotation,
                            std::weak_ptr<sys::WeChatKitDelegate> wxDelegate) {
    return manager().handleOpenURL(url, sourceApplication, annotation, std::move(wxDelegate));
}

void SVShare::setBlockViewControllerWillShow(ViewControllerBlock block) {
    manager().setBlockViewControllerWillShow(std::move(block));
}

// Gives a copy in the order of connecting; changing it does not change what the share sheet
// offers.
std::vector<SVShareType> SVShare::getConnectedShareTypeArray() const {
    return manager().getConnectedShareTypeArray();
}

std::optional<std::string> SVShare::getAppIdWithType(SVShareType type) const {
    return manager().getAppIdWithType(type);
}

std::optional<std::string> SVShare::getAppKeyWithType(SVShareType type) const {
    return manager().getAppKeyWithType(type);
}

std::optional<std::string> SVShare::getAppSecretWithType(SVShareType type) const {
    return manager().getAppSecretWithType(type);
}

// A repeated call does nothing, as the manager skips a type that is already listed. The same holds
// for SMS and copy.
void SVShare::connectMail() {
    manager().connectMail();
}

void SVShare::connectSMS() {
    manager().connectSMS();
}

void SVShare::connectCopy() {
    manager().connectCopy();
}

// Unlike mail, a repeated call goes through to the kit and replaces the key and secret kept for
// the type.
void SVShare::connectSinaWeibo(const std::string& appKey, const std::string& appSecret,
                               const std::string& redirectUri) {
    manager().connectSinaWeibo(appKey, appSecret, redirectUri);
}

void SVShare::connectTencentWeibo(const std::string& appKey, const std::string& appSecret,
                                  const std::string& redirectUri) {
    manager().connectTencentWeibo(appKey, appSecret, redirectUri);
}

void SVShare::connectDouban(const std::string& appKey, const std::string& appSecret,
                            const std::string& redirectUri) {
    manager().connectDouban(appKey, appSecret, redirectUri);
}

void SVShare::connectKaiXin(const std::string& appKey, const std::string& appSecret,
                            const std::string& redirectUri) {
    manager().connectKaiXin(appKey, appSecret, redirectUri);
}

void SVShare::connectWeChatWithAppId(const std::string& appId) {
    manager().connectWeChatWithAppId(appId);
}

void SVShare::connectEvernoteCN(const std::string& consumerKey, const std::string& consumerSecret) {
    manager().connectEvernoteCN(consumerKey, consumerSecret);
}

// Ends in the longest overload with no controller and no image URL, so the sheet opens in the
// kit's default container.
void SVShare::shareText(const std::string& text, sys::ImagePtr image, const std::string& url,
                        const std::string& title, ResultBlock result) {
    manager().shareText(text, std::move(image), url, title, std::move(result));
}

void SVShare::shareText(const std::string& text, sys::ImagePtr image, const std::string& url,
                        const std::string& title, std::shared_ptr<sys::ViewController> controller,
                        ResultBlock result) {
    manager().shareText(text, std::move(image), url, title, std::move(controller),
                        std::move(result));
}

// With an image URL given, the image itself is left out of what is shared.
void SVShare::shareText(const std::string& text, sys::ImagePtr image,
                        const std::optional<std::string>& imageUrl, const std::string& url,
                        const std::string& title, std::shared_ptr<sys::ViewController> controller,
                        ResultBlock result) {
    manager().shareText(text, std::move(image), imageUrl, url, title, std::move(controller),
                        std::move(result));
}

// Goes to the one platform's share view without asking whether the type was connected.
void SVShare::shareWithType(SVShareType type, const std::string& text, sys::ImagePtr image,
                            const std::optional<std::string>& imageUrl, const std::string& url,
                            const std::string& title, ResultBlock result) {
    manager().shareWithType(type, text, std::move(image), imageUrl, url, title, std::move(result));
}

bool SVShare::hasAuthorizedWithType(SVShareType type) const {
    return manager().hasAuthorizedWithType(type);
}

// For a type that is not connected, the block runs before this call returns.
void SVShare::authWithType(SVShareType type, ResultBlock result) {
    manager().authWithType(type, std::move(result));
}

void SVShare::cancelAuthWithType(SVShareType type) {
    manager().cancelAuthWithType(type);
}

std::shared_ptr<SVShareCredentialInfo> SVShare::getCredentialInfo(SVShareType type) const {
    return manager().getCredentialInfo(type);
}

// The block gets 1 when the user was fetched and 2 when not.
void SVShare::getUserInfoWithType(SVShareType type, UserInfoBlock result) {
    manager().getUserInfoWithType(type, std::move(result));
}

// A cancel reaches the block as false, just as a failure does.
void SVShare::followUserWithType(SVShareType type, const std::string& userName,
                                 FollowBlock result) {
    manager().followUserWithType(type, userName, std::move(result));
}

std::string SVShare::getClientNameWithType(SVShareType type) const {
    return manager().getClientNameWithType(type);
}

sys::ImagePtr SVShare::getClientIconWithType(SVShareType type) const {
    return manager().getClientIconWithType(type);
}
