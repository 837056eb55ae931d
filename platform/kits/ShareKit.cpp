/*
 * Keeps the app's share, authorization, user info and follow requests and later answers each
 * through the handler it came with. Every kind has one pending slot guarded by mutex_; an answer
 * takes the handler out under the lock and calls it after unlocking, so a handler may call the kit
 * again. Shares start in openShare(), directly or after a pick in the action sheet, and need a
 * platform connected beforehand. WeChat's answers arrive through handleOpenURL(), and in demo mode
 * the kit produces the answers to shares and authorizations itself.
 */
#include "platform/kits/ShareKit.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/kits/KitDemoMode.h"
#include "platform/kits/WeChatKit.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ViewController.h"

namespace sys {

namespace {

// Serves the demo's log lines. A platform without a case is given by number, so a value of 7 reads
// "platform 7".
std::string platformName(SharePlatform platform) {
    switch (platform) {
        case SharePlatform::WeChatSession:
            return "WeChat friends";
        case SharePlatform::WeChatTimeline:
            return "WeChat moments";
        case SharePlatform::QZone:
            return "QQ zone";
        default:
            return "platform " + std::to_string(static_cast<std::int64_t>(platform));
    }
}

bool isWeChat(SharePlatform platform) {
    return platform == SharePlatform::WeChatSession || platform == SharePlatform::WeChatTimeline;
}

}  // namespace

ShareKit& ShareKit::shared() {
    // Creation and the adding of the reset hook share one initializer, so both happen exactly
    // once.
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

bool ShareKit::singleSignOnEnabled() const {
    std::lock_guard lock(mutex_);
    return singleSignOn_;
}

void ShareKit::setSingleSignOnEnabled(bool on) {
    std::lock_guard lock(mutex_);
    singleSignOn_ = on;
}

void ShareKit::connectWeChat(std::string appId) {
    // Friends and moments belong to the same WeChat app, so one app id is recorded for both,
    // besides being registered with WeChatKit.
    WeChatKit::shared().registerApp(appId);
    recordConnection(SharePlatform::WeChatSession, appId);
    recordConnection(SharePlatform::WeChatTimeline, std::move(appId));
}

void ShareKit::connectPlatform(SharePlatform platform, ShareCredentials credentials) {
    // Copied first, because the credentials are moved into the list before the key is needed for
    // the connection.
    std::string key = credentials.appKey;
    {
        std::lock_guard lock(mutex_);
        credentials_.push_back(std::move(credentials));
    }
    // Called outside the scope above, since it takes the same mutex.
    recordConnection(platform, std::move(key));
}

// Keeps one entry per platform: connecting with "a" and then with "b" leaves a single entry
// holding "b", in its old place.
void ShareKit::recordConnection(SharePlatform platform, std::string appId) {
    std::lock_guard lock(mutex_);
    const auto found =
        std::find_if(connections_.begin(), connections_.end(),
                     [platform](const Connection& c) { return c.platform == platform; });
    if (found != connections_.end()) {
        found->appId = std::move(appId);
        return;
    }
    connections_.push_back({platform, std::move(appId)});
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

void ShareKit::showShareView(SharePlatform platform, ShareContent content, ShareViewOptions options,
                             ReportHandler report) {
    // Title and delegate are copied out because content and options are moved into the record
    // next. The request is recorded even if the share then fails for want of a connection.
    const std::string title = content.title;
    const std::weak_ptr<ShareViewDelegate> viewDelegate = options.viewDelegate;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back({platform, std::move(content), std::move(options)});
    }
    openShare(platform, title, viewDelegate, std::move(report));
}

void ShareKit::openShare(SharePlatform platform, const std::string& title,
                         const std::weak_ptr<ShareViewDelegate>& viewDelegate,
                         ReportHandler report) {
    // Tested before cancelOpenShare(), so a share to an unconnected platform fails without
    // disturbing one that is already open. The failure is posted rather than reported at once, so
    // the caller's handler does not run inside its own call.
    if (!isConnected(platform)) {
        RunLoop::main().post(unbound([platform, report = std::move(report)] {
            if (report) report(platform, ShareState::Fail, "platform not connected", true);
        }));
        return;
    }
    // Ends the share being replaced, so its handler hears Cancel instead of silently losing its
    // slot. This also has to precede the filling of pending_, or it would cancel the new share.
    cancelOpenShare();
    {
        std::lock_guard lock(mutex_);
        // The handler is copied, not moved, because the Begin report below needs it as well.
        pending_ = std::make_pair(platform, report);
    }
    RunLoop::main().post(unbound([platform, report] {
        if (report) report(platform, ShareState::Begin, {}, false);
    }));
    // Called at once and with no lock held, so the delegate can adjust the editor or call the kit.
    // The editor is a plain controller made for this call and carries just the title.
    if (const auto delegate = viewDelegate.lock()) {
        auto editor = std::make_shared<ViewController>();
        editor->setTitle(title);
        delegate->viewOnWillDisplay(editor, platform);
    }
    // Outside demo mode the share stays pending until an answer ends it or a new share or sheet
    // cancels it.
    if (KitDemoMode::isOn()) answerShareInDemo(platform, title);
}

// Empties both slots in one locked step, then posts the Cancel reports, so the handlers run later
// on the main loop and find the kit already free.
void ShareKit::cancelOpenShare() {
    std::optional<std::pair<SharePlatform, ReportHandler>> replaced;
    std::optional<OpenSheet> sheet;
    {
        std::lock_guard lock(mutex_);
        replaced = std::exchange(pending_, std::nullopt);
        sheet = std::exchange(sheet_, std::nullopt);
    }
    if (replaced && replaced->second) {
        RunLoop::main().post(unbound(
            [replaced] { replaced->second(replaced->first, ShareState::Cancel, {}, true); }));
    }
    // Nothing was picked, so the report names the first platform offered: a sheet with QZone and
    // SMS cancels as QZone. An empty list has no platform to name and gets no report.
    if (sheet && sheet->report && !sheet->platforms.empty()) {
        RunLoop::main().post(unbound(
            [sheet] { sheet->report(sheet->platforms.front(), ShareState::Cancel, {}, true); }));
    }
}

void ShareKit::showActionSheet(ShareContainer container, std::vector<SharePlatform> platforms,
                               ShareContent content, bool statusBarTips, ShareViewOptions options,
                               ReportHandler report) {
    // Comes before the lock because it takes the same mutex, and before the new sheet is stored
    // because it would cancel that one too.
    cancelOpenShare();
    std::lock_guard lock(mutex_);
    // Platforms and title are copied here since the next statement moves their sources into the
    // request record. The handler is kept only with the open sheet.
    sheet_ = OpenSheet{platforms, content.title, options.viewDelegate, std::move(report)};
    sheetRequests_.push_back({std::move(platforms), std::move(content), std::move(options),
                              statusBarTips, std::move(container.phoneContainer)});
}

std::vector<ShareKit::ActionSheetRequest> ShareKit::actionSheetRequests() const {
    std::lock_guard lock(mutex_);
    return sheetRequests_;
}

bool ShareKit::pickInActionSheet(SharePlatform platform) {
    std::optional<OpenSheet> sheet;
    {
        std::lock_guard lock(mutex_);
        // With no sheet open, or a platform it did not offer, nothing changes and an open sheet
        // stays open for another pick.
        if (!sheet_ || std::find(sheet_->platforms.begin(), sheet_->platforms.end(), platform) ==
                           sheet_->platforms.end()) {
            return false;
        }
        // The sheet is taken out before openShare() runs; left in place, cancelOpenShare() would
        // report Cancel to the very handler that is about to receive the share.
        sheet = std::exchange(sheet_, std::nullopt);
    }
    openShare(platform, sheet->title, sheet->viewDelegate, std::move(sheet->report));
    return true;
}

void ShareKit::answerShareInDemo(SharePlatform platform, const std::string& title) {
    KitDemoMode::log("share kit", "sharing \"" + title + "\" to " + platformName(platform));
    RunLoop::main().postAfter(
        kDemoShareDelay, unbound([platform] {
            KitDemoMode::log("share kit", "shared");
            const WeChatKit& wechat = WeChatKit::shared();
            // Looked up when the delay is over, not when the share starts. The return URL needs an
            // app id, so a WeChat share without one is finished directly, like any other
            // platform's.
            if (isWeChat(platform) && !wechat.appId().empty()) {
                // WeChat answers by opening the app with its return URL, as on a phone.
                Application::shared().receiveOpenURL(
                    wechat.returnURL(
                        {WeChatResponse::Kind::Message, WeChatResponse::kSuccess, {}, {}, {}}),
                    "com.tencent.xin");
            } else {
                ShareKit::shared().finishShare(ShareState::Success);
            }
        }));
}

std::vector<ShareKit::ShareRequest> ShareKit::shareRequests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool ShareKit::isSharing() const {
    std::lock_guard lock(mutex_);
    // True from the opening of a share to its final report; a sheet still waiting for a pick does
    // not count.
    return pending_.has_value();
}

void ShareKit::authorize(SharePlatform platform, AuthHandler result) {
    {
        std::lock_guard lock(mutex_);
        // Stored before the demo posts its answer, because finishAuthorization() looks for the
        // request in this slot.
        pendingAuth_ = std::make_pair(platform, std::move(result));
    }
    if (!KitDemoMode::isOn()) return;
    KitDemoMode::log("share kit", "authorised on " + platformName(platform));
    RunLoop::main().post(
        unbound([] { ShareKit::shared().finishAuthorization(ShareState::Success); }));
}

bool ShareKit::hasAuthorized(SharePlatform platform) const {
    std::lock_guard lock(mutex_);
    return authorizations_.contains(platform);
}

void ShareKit::cancelAuthorization(SharePlatform platform) {
    std::lock_guard lock(mutex_);
    authorizations_.erase(platform);
}

// None unless an authorization has succeeded and not been cancelled since. The caller gets a copy,
// which a later cancelAuthorization() does not touch.
std::optional<ShareCredential> ShareKit::credential(SharePlatform platform) const {
    std::lock_guard lock(mutex_);
    const auto found = authorizations_.find(platform);
    if (found == authorizations_.end()) return std::nullopt;
    return found->second;
}

void ShareKit::finishAuthorization(ShareState state, std::string error,
                                   ShareCredential credential) {
    std::optional<std::pair<SharePlatform, AuthHandler>> pending;
    {
        std::lock_guard lock(mutex_);
        // Emptying the slot makes the answer count once: a second one finds nothing pending, so it
        // neither calls a handler nor stores a credential.
        pending = std::exchange(pendingAuth_, std::nullopt);
        if (pending && state == ShareState::Success) {
            // Marked available whatever the caller passed in, and stored before the handler runs,
            // so hasAuthorized() is already true inside it.
            credential.available = true;
            authorizations_[pending->first] = std::move(credential);
        }
    }
    if (pending && pending->second) pending->second(pending->first, state, error);
}

void ShareKit::getUserInfo(SharePlatform platform, UserInfoHandler result) {
    (void)platform;
    std::lock_guard lock(mutex_);
    pendingUserInfo_ = std::move(result);
}

void ShareKit::finishUserInfo(bool result, ShareUser user, std::string error) {
    std::optional<UserInfoHandler> pending;
    {
        std::lock_guard lock(mutex_);
        pending = std::exchange(pendingUserInfo_, std::nullopt);
    }
    // The first test asks whether a request was waiting, the second whether it came with a handler
    // at all.
    if (pending && *pending) (*pending)(result, user, error);
}

void ShareKit::followUser(SharePlatform platform, std::int64_t fieldType, std::string account,
                          FollowHandler result) {
    std::lock_guard lock(mutex_);
    // The request is kept for followRequests(), while its handler waits apart until
    // finishFollow(); demo mode does not answer it.
    follows_.push_back({platform, fieldType, std::move(account)});
    pendingFollow_ = std::move(result);
}

std::vector<ShareKit::FollowRequest> ShareKit::followRequests() const {
    std::lock_guard lock(mutex_);
    return follows_;
}

void ShareKit::finishFollow(ShareState state, std::string error) {
    std::optional<FollowHandler> pending;
    {
        std::lock_guard lock(mutex_);
        pending = std::exchange(pendingFollow_, std::nullopt);
    }
    if (pending && *pending) (*pending)(state, error);
}

std::string ShareKit::clientName(SharePlatform platform) {
    // There is no default case: a number cast to the enum that matches none of these falls through
    // to the empty name below.
    switch (platform) {
        case SharePlatform::SinaWeibo:
            return "新浪微博";
        case SharePlatform::TencentWeibo:
            return "腾讯微博";
        case SharePlatform::Douban:
            return "豆瓣";
        case SharePlatform::QZone:
            return "QQ空间";
        case SharePlatform::Kaixin:
            return "开心网";
        case SharePlatform::Evernote:
            return "印象笔记";
        case SharePlatform::Mail:
            return "邮件";
        case SharePlatform::SMS:
            return "短信";
        case SharePlatform::Copy:
            return "拷贝";
        case SharePlatform::WeChatSession:
            return "微信好友";
        case SharePlatform::WeChatTimeline:
            return "微信朋友圈";
    }
    return {};
}

ImagePtr ShareKit::clientIcon(SharePlatform platform) {
    switch (platform) {
        case SharePlatform::WeChatSession:
            return Image::named("share_wechat");
        case SharePlatform::WeChatTimeline:
            return Image::named("share_moments");
        case SharePlatform::QZone:
            return Image::named("share_qzone");
        default:
            // Only three platforms have an icon here, so callers must be ready for null.
            return nullptr;
    }
}

bool ShareKit::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                             const Value& annotation, std::weak_ptr<WeChatKitDelegate> wxDelegate) {
    (void)sourceApplication;
    (void)annotation;
    bool connected = false;
    {
        std::lock_guard lock(mutex_);
        // Noted before any check, so offeredURLs() also lists URLs that are then refused.
        offeredURLs_.push_back(url);
        // Any connected platform is enough; it need not be WeChat.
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

// Tells the open share's handler about a state, directly on the calling thread, whereas Begin and
// Cancel from openShare() and cancelOpenShare() are posted. With no share open it does nothing.
void ShareKit::report(ShareState state, std::string error, bool end) {
    std::optional<std::pair<SharePlatform, ReportHandler>> pending;
    {
        std::lock_guard lock(mutex_);
        if (!pending_) return;
        // A report that is not the end leaves the slot filled, so more can follow; the final one
        // empties it, and later reports are dropped.
        pending = end ? std::exchange(pending_, std::nullopt) : pending_;
    }
    if (pending->second) pending->second(pending->first, state, error, end);
}

void ShareKit::resetForTesting() {
    // Waiting handlers are dropped without being called, so no callback from one test reaches the
    // next through these slots.
    std::lock_guard lock(mutex_);
    appKey_.clear();
    singleSignOn_ = false;
    connections_.clear();
    credentials_.clear();
    requests_.clear();
    pending_.reset();
    sheet_.reset();
    sheetRequests_.clear();
    pendingAuth_.reset();
    authorizations_.clear();
    pendingUserInfo_.reset();
    pendingFollow_.reset();
    follows_.clear();
    offeredURLs_.clear();
}

}  // namespace sys
