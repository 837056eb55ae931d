/*
 * Keeps the list of connected share platforms and turns share, sign-in and user requests into
 * calls on the share kit. The connect methods tell the kit and the list together; the list then
 * fills the action sheet and tells authWithType which types are configured. Answers come back
 * through filters that drop states the callers do not know, and each is bound to the session it
 * was asked under. A relay object passes the kit's notice of a view about to show on to the block
 * the app has set.
 */
#include "rewards/SVShareManager.h"

#include <algorithm>

#include "account/SessionSteps.h"
#include "platform/foundation/TestReset.h"

namespace {

constexpr std::int64_t kWebPageMedia = 2;
constexpr std::int64_t kQZoneWebPage = 4;
constexpr std::int64_t kAuthViewStyle = 1;

// The plain cast is right only while both enums give a platform the same number. Callbacks cast
// back the same way, so a type added to one needs the same value in the other.
sys::SharePlatform platformOf(SVShareType type) {
    return static_cast<sys::SharePlatform>(type);
}

// Returns a copy, or nullopt for a type without an entry; a recorded empty text comes back as an
// empty text.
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

// Only the kit's final report of state 1, 2 or 3 reaches the caller, once. Each share binds it
// to the session it began under: after a logout or another sign-in, a share's result would
// show its toast and send its report (points included) under the next person's token.
auto finalReport(ISVShareManager::ResultBlock result) {
    // The block moves into the returned function, so it lives as long as the kit keeps that
    // function.
    return [result = std::move(result)](sys::SharePlatform platform, sys::ShareState state,
                                        const std::string& error, bool end) {
        // Checking the block here lets callers share without one; calling an empty std::function
        // would throw.
        if (!end || !isResultState(state) || !result) return;
        result(static_cast<SVShareType>(platform), static_cast<std::int64_t>(state), error);
    };
}

// The kit is given this small shared object as its delegate, because the manager is a static that
// no shared_ptr owns. It keeps a plain reference, so it must not be used after the manager is
// gone.
class ViewDisplayRelay : public sys::ShareViewDelegate {
public:
    explicit ViewDisplayRelay(SVShareManager& manager) : manager_(manager) {}
    void viewOnWillDisplay(const std::shared_ptr<sys::ViewController>& viewController,
                           sys::SharePlatform platform) override {
        manager_.viewOnWillDisplay(viewController, static_cast<SVShareType>(platform));
    }

private:
    SVShareManager& manager_;
};

}  // namespace

// The relay gets the manager while that is still being built. This works because the relay's
// constructor only stores the reference.
SVShareManager::SVShareManager() : viewDelegate_(std::make_shared<ViewDisplayRelay>(*this)) {}

SVShareManager& SVShareManager::sharedInstance() {
    // Two statics with two tasks: the inner one is the manager, the outer one makes the lambda run
    // once, so the reset is registered a single time however often the instance is asked for.
    static SVShareManager& instance = []() -> SVShareManager& {
        static SVShareManager manager;
        sys::TestReset::add([] { manager.resetForTesting(); });
        return manager;
    }();
    return instance;
}

// The key goes to the kit alone; getAppKeyWithType answers for platforms and does not know it.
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

void SVShareManager::setBlockViewControllerWillShow(ViewControllerBlock block) {
    blockViewContrllorWillShow_ = std::move(block);
}

void SVShareManager::viewOnWillDisplay(const std::shared_ptr<sys::ViewController>& viewController,
                                       SVShareType shareType) {
    (void)shareType;
    // The block gets the controller without the share type. With no block set, as after a reset,
    // the view shows without notice.
    if (blockViewContrllorWillShow_) blockViewContrllorWillShow_(viewController);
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

// A linear search, because the list is a vector that keeps the order of connecting for the action
// sheet.
bool SVShareManager::hasSet(SVShareType type) const {
    return std::find(arrayShareType_.begin(), arrayShareType_.end(), type) != arrayShareType_.end();
}

// Keeps the list free of duplicates: connecting WeChat twice leaves two entries, not four, and the
// first position stays.
void SVShareManager::record(SVShareType type) {
    if (!hasSet(type)) arrayShareType_.push_back(type);
}

void SVShareManager::connectWithoutCredentials(SVShareType type) {
    // Leaves before the kit call as well: without credentials a second connect would have nothing
    // new to tell.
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

// Has no early return, so a second call hands new credentials to the kit and overwrites the stored
// pair, while record keeps the single entry. The redirect address goes to the kit and is not kept
// here.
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
    // Evernote takes no redirect address, so the kit gets an empty one; the consumer key and
    // secret are stored as the type's app key and secret.
    connectWithCredentials(kShareTypeEvernote, consumerKey, consumerSecret, {});
}

// One kit call covers both WeChat types, so both are recorded by hand. On a first connect friends
// come before moments, and the action sheet gets them in that order.
void SVShareManager::connectWeChatWithAppId(const std::string& appId) {
    sys::ShareKit::shared().connectWeChat(appId);
    record(kShareTypeWeixiSession);
    record(kShareTypeWeixiTimeline);
    ssWXAppID_ = appId;
    dictAppId_[kShareTypeWeixiTimeline] = appId;
}

// The same text fills the content, the default content, the description and the QZone unit, so the
// wording does not depend on which of them is shown.
sys::ShareContent SVShareManager::shareContent(const std::string& text, sys::ImagePtr image,
                                               const std::optional<std::string>& imageUrl,
                                               const std::string& url, const std::string& title) {
    sys::SharePicture picture;
    // The URL wins: with both given, the image is dropped. What counts is that the optional holds
    // something, so an empty text still counts as a URL and shuts the image out.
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
    // The unit carries its own copy of the title, link, text and picture, with a media type number
    // different from the general one above.
    content.qzone = sys::QZoneUnit{title, url, text, picture, kQZoneWebPage};
    return content;
}

// Built anew for each share and used by the sheet and the single share view alike, so a change
// here shows in both.
sys::ShareViewOptions SVShareManager::shareViewOptions() const {
    sys::ShareViewOptions options;
    options.title = "分享";
    options.autoAuthorise = true;
    options.hideBranding = true;
    options.authViewStyle = kAuthViewStyle;
    options.oneKeyShareList = false;
    options.keyboardShownOnOpen = true;
    options.topicButtonShown = true;
    options.hiddenEditorButtons = {"camera", "mention", "qq", "wechat friends", "wechat moments"};
    // Without this delegate the block from setBlockViewControllerWillShow would not hear of the
    // share views.
    options.viewDelegate = viewDelegate_;
    return options;
}

void SVShareManager::shareText(const std::string& text, sys::ImagePtr image, const std::string& url,
                               const std::string& title, ResultBlock result) {
    // The null controller picks the next overload and means the kit's default container.
    shareText(text, std::move(image), url, title, nullptr, std::move(result));
}

void SVShareManager::shareText(const std::string& text, sys::ImagePtr image, const std::string& url,
                               const std::string& title,
                               std::shared_ptr<sys::ViewController> controller,
                               ResultBlock result) {
    // No image URL, so shareContent uses the image.
    shareText(text, std::move(image), std::nullopt, url, title, std::move(controller),
              std::move(result));
}

void SVShareManager::shareText(const std::string& text, sys::ImagePtr image,
                               const std::optional<std::string>& imageUrl, const std::string& url,
                               const std::string& title,
                               std::shared_ptr<sys::ViewController> controller,
                               ResultBlock result) {
    auto& kit = sys::ShareKit::shared();
    sys::ShareContainer container = kit.defaultContainer();
    // Only the phone container is replaced; whatever else the kit's default container holds stays
    // as it was.
    if (controller) container.phoneContainer = std::move(controller);
    std::vector<sys::SharePlatform> platforms;
    // Offers the connected types in the order they were connected; with none connected the kit
    // gets an empty list.
    for (const SVShareType type : arrayShareType_) platforms.push_back(platformOf(type));
    // finalReport filters inside and inSession wraps it, so the session check covers the whole
    // report.
    kit.showActionSheet(std::move(container), std::move(platforms),
                        shareContent(text, std::move(image), imageUrl, url, title), true,
                        shareViewOptions(), inSession(finalReport(std::move(result))));
}

// Does not look at the connected list: a type that was not connected goes to the kit as well, and
// the outcome is the kit's to report.
void SVShareManager::shareWithType(SVShareType type, const std::string& text, sys::ImagePtr image,
                                   const std::optional<std::string>& imageUrl,
                                   const std::string& url, const std::string& title,
                                   ResultBlock result) {
    sys::ShareKit::shared().showShareView(
        platformOf(type), shareContent(text, std::move(image), imageUrl, url, title),
        shareViewOptions(), inSession(finalReport(std::move(result))));
}

bool SVShareManager::hasAuthorizedWithType(SVShareType type) const {
    return sys::ShareKit::shared().hasAuthorized(platformOf(type));
}

void SVShareManager::authWithType(SVShareType type, ResultBlock result) {
    if (!hasSet(type) && result) {
        // Answers inside this call, before it returns, so no session binding is needed: no logout
        // can come in between.
        result(type, 2, kNotConfigured);
        return;
    }
    sys::ShareKit::shared().authorize(
        platformOf(type),
        inSession([result = std::move(result)](sys::SharePlatform platform, sys::ShareState state,
                                               const std::string& error) {
            // This kit callback has no end flag, so the state alone decides, and each report in
            // one of the three states reaches the caller.
            if (!isResultState(state) || !result) return;
            // Only a failure carries its error text here, while finalReport passes the text on in
            // all three states.
            result(static_cast<SVShareType>(platform), static_cast<std::int64_t>(state),
                   state == sys::ShareState::Fail ? error : std::string());
        }));
}

// Drops the kit's authorisation only; the type stays connected and is still offered in the sheet.
void SVShareManager::cancelAuthWithType(SVShareType type) {
    sys::ShareKit::shared().cancelAuthorization(platformOf(type));
}

// Wraps what the kit holds at this moment in a new object at each call, so ask again after a
// sign-in instead of keeping an old one.
std::shared_ptr<SVShareCredentialInfo> SVShareManager::getCredentialInfo(SVShareType type) const {
    return std::make_shared<SVShareCredentialInfo>(
        sys::ShareKit::shared().credential(platformOf(type)));
}

void SVShareManager::getUserInfoWithType(SVShareType type, UserInfoBlock result) {
    // The type is captured because this callback does not name its platform.
    sys::ShareKit::shared().getUserInfo(
        platformOf(type),
        inSession([type, result = std::move(result)](bool fetched, const sys::ShareUser& user,
                                                     const std::string& error) {
            // There is no cancel here: whatever was not fetched becomes 2. The user object is made
            // in both cases, so the state must be read before it.
            if (result)
                result(type, std::make_shared<SVShareUserInfo>(user), fetched ? 1 : 2, error);
        }));
}

void SVShareManager::followUserWithType(SVShareType type, const std::string& userName,
                                        FollowBlock result) {
    constexpr std::int64_t kAccountName = 1;
    sys::ShareKit::shared().followUser(
        platformOf(type), kAccountName, userName,
        inSession(
            [type, result = std::move(result)](sys::ShareState state, const std::string& error) {
                // Three states shrink to a bool: a cancel gives false like a failure, with
                // whatever error text the kit sent.
                if (!isResultState(state) || !result) return;
                result(type, state == sys::ShareState::Success, error);
            }));
}

// Name and icon come from static functions of the kit, so neither looks at the connected list.
std::string SVShareManager::getClientNameWithType(SVShareType type) const {
    return sys::ShareKit::clientName(platformOf(type));
}

sys::ImagePtr SVShareManager::getClientIconWithType(SVShareType type) const {
    return sys::ShareKit::clientIcon(platformOf(type));
}

// Clears what the connect calls recorded and the block. The relay stays, since it is made only in
// the constructor and later shares still need it. The kit's own connections are not touched from
// here.
void SVShareManager::resetForTesting() {
    arrayShareType_.clear();
    dictAppId_.clear();
    dictAppKey_.clear();
    dictAppSecret_.clear();
    ssSinaAppKey_.clear();
    ssWXAppID_.clear();
    blockViewContrllorWillShow_ = nullptr;
}
