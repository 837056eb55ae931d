#include "rewards/SVShareManager.h"

#include <algorithm>

#include "platform/foundation/TestReset.h"

namespace {

constexpr std::int64_t kWebPageMedia = 2;
constexpr std::int64_t kQZoneWebPage = 4;
constexpr std::int64_t kAuthViewStyle = 1;

sys::SharePlatform platformOf(SVShareType type) {
    return static_cast<sys::SharePlatform>(type);
}

std::optional<std::string> lookUp(const std::map<SVShareType, std::string>& values,
                                  SVShareType type) {
    const auto found = values.find(type);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

// The kit's states 1, 2 and 3 are the callers' own; anything else ends without a word.
bool isResultState(sys::ShareState state) {
    return state == sys::ShareState::Success || state == sys::ShareState::Fail ||
           state == sys::ShareState::Cancel;
}

}  // namespace

SVShareManager& SVShareManager::sharedInstance() {
    static SVShareManager& instance = []() -> SVShareManager& {
        static SVShareManager manager;
        sys::TestReset::add([] { manager.resetForTesting(); });
        return manager;
    }();
    return instance;
}

void SVShareManager::registerAppWithKeyOfKit(const std::string& appKey) {
    auto& kit = sys::ShareKit::shared();
    kit.registerApp(appKey);
    kit.setSingleSignOnEnabled(true);
}

bool SVShareManager::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                                   const sys::Value& annotation,
                                   std::weak_ptr<sys::WeChatKitDelegate> wxDelegate) {
    return sys::ShareKit::shared().handleOpenURL(url, sourceApplication, annotation,
                                                 std::move(wxDelegate));
}

std::vector<SVShareType> SVShareManager::getConnectedShareTypeArray() const {
    return arrayShareType_;
}

std::optional<std::string> SVShareManager::getAppIdWithType(SVShareType type) const {
    return lookUp(dictAppId_, type);
}

std::optional<std::string> SVShareManager::getAppKeyWithType(SVShareType type) const {
    return lookUp(dictAppKey_, type);
}

std::optional<std::string> SVShareManager::getAppSecretWithType(SVShareType type) const {
    return lookUp(dictAppSecret_, type);
}

bool SVShareManager::hasSet(SVShareType type) const {
    return std::find(arrayShareType_.begin(), arrayShareType_.end(), type) != arrayShareType_.end();
}

void SVShareManager::record(SVShareType type) {
    if (!hasSet(type)) arrayShareType_.push_back(type);
}

void SVShareManager::connectWithoutCredentials(SVShareType type) {
    if (hasSet(type)) return;
    sys::ShareKit::shared().connectPlatform(platformOf(type), {});
    record(type);
}

void SVShareManager::connectMail() {
    connectWithoutCredentials(kShareTypeMail);
}

void SVShareManager::connectSMS() {
    connectWithoutCredentials(kShareTypeSMS);
}

void SVShareManager::connectCopy() {
    connectWithoutCredentials(kShareTypeCopy);
}

void SVShareManager::connectWithCredentials(SVShareType type, const std::string& appKey,
                                            const std::string& appSecret,
                                            const std::string& redirectUri) {
    sys::ShareKit::shared().connectPlatform(platformOf(type), {appKey, appSecret, redirectUri});
    record(type);
    dictAppKey_[type] = appKey;
    dictAppSecret_[type] = appSecret;
}

void SVShareManager::connectSinaWeibo(const std::string& appKey, const std::string& appSecret,
                                      const std::string& redirectUri) {
    connectWithCredentials(kShareTypeSinaWeibo, appKey, appSecret, redirectUri);
    ssSinaAppKey_ = appKey;
}

void SVShareManager::connectTencentWeibo(const std::string& appKey, const std::string& appSecret,
                                         const std::string& redirectUri) {
    connectWithCredentials(kShareTypeTencentWeibo, appKey, appSecret, redirectUri);
}

void SVShareManager::connectDouban(const std::string& appKey, const std::string& appSecret,
                                   const std::string& redirectUri) {
    connectWithCredentials(kShareTypeDouBan, appKey, appSecret, redirectUri);
}

void SVShareManager::connectKaiXin(const std::string& appKey, const std::string& appSecret,
                                   const std::string& redirectUri) {
    connectWithCredentials(kShareTypeKaiXin, appKey, appSecret, redirectUri);
}

void SVShareManager::connectEvernoteCN(const std::string& consumerKey,
                                       const std::string& consumerSecret) {
    connectWithCredentials(kShareTypeEvernote, consumerKey, consumerSecret, {});
}

void SVShareManager::connectWeChatWithAppId(const std::string& appId) {
    sys::ShareKit::shared().connectWeChat(appId);
    record(kShareTypeWeixiSession);
    record(kShareTypeWeixiTimeline);
    ssWXAppID_ = appId;
    dictAppId_[kShareTypeWeixiTimeline] = appId;
}

sys::ShareContent SVShareManager::shareContent(const std::string& text, sys::ImagePtr image,
                                               const std::optional<std::string>& imageUrl,
                                               const std::string& url, const std::string& title) {
    sys::SharePicture picture;
    if (imageUrl) {
        picture.url = imageUrl;
    } else {
        picture.image = std::move(image);
    }
    sys::ShareContent content;
    content.content = text;
    content.defaultContent = text;
    content.picture = picture;
    content.title = title;
    content.url = url;
    content.description = text;
    content.mediaType = kWebPageMedia;
    content.qzone = sys::QZoneUnit{title, url, text, picture, kQZoneWebPage};
    return content;
}

sys::ShareViewOptions SVShareManager::shareViewOptions() {
    sys::ShareViewOptions options;
    options.title = "分享";
    options.autoAuthorise = true;
    options.hideBranding = true;
    options.authViewStyle = kAuthViewStyle;
    options.oneKeyShareList = false;
    options.keyboardShownOnOpen = true;
    options.topicButtonShown = true;
    options.hiddenEditorButtons = {"camera", "mention", "qq", "wechat friends", "wechat moments"};
    return options;
}

void SVShareManager::shareWithType(SVShareType type, const std::string& text, sys::ImagePtr image,
                                   const std::optional<std::string>& imageUrl,
                                   const std::string& url, const std::string& title,
                                   ResultBlock result) {
    sys::ShareKit::shared().showShareView(
        platformOf(type), shareContent(text, std::move(image), imageUrl, url, title),
        shareViewOptions(),
        [result = std::move(result)](sys::SharePlatform platform, sys::ShareState state,
                                     const std::string& error, bool end) {
            if (!end || !isResultState(state) || !result) return;
            result(static_cast<SVShareType>(platform), static_cast<std::int64_t>(state), error);
        });
}

bool SVShareManager::hasAuthorizedWithType(SVShareType type) const {
    return sys::ShareKit::shared().hasAuthorized(platformOf(type));
}

void SVShareManager::authWithType(SVShareType type, ResultBlock result) {
    if (!hasSet(type) && result) {
        result(type, 2, kNotConfigured);
        return;
    }
    sys::ShareKit::shared().authorize(
        platformOf(type),
        [result = std::move(result)](sys::SharePlatform platform, sys::ShareState state,
                                     const std::string& error) {
            if (!isResultState(state) || !result) return;
            result(static_cast<SVShareType>(platform), static_cast<std::int64_t>(state),
                   state == sys::ShareState::Fail ? error : std::string());
        });
}

void SVShareManager::cancelAuthWithType(SVShareType type) {
    sys::ShareKit::shared().cancelAuthorization(platformOf(type));
}

void SVShareManager::resetForTesting() {
    arrayShareType_.clear();
    dictAppId_.clear();
    dictAppKey_.clear();
    dictAppSecret_.clear();
    ssSinaAppKey_.clear();
    ssWXAppID_.clear();
}
