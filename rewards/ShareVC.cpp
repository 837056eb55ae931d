/*
 * Shows a two-row table and shares one invitation, to a WeChat friend or to moments depending on
 * the row. Four fields hold the invitation: viewDidLoad fills them with built-in values, then
 * requestData replaces them when the service answers or fails. A tap sends whatever they hold at
 * that moment. Replies and share results both pass through a ReplyScope, so one without an owner
 * changes nothing.
 */
#include "rewards/ShareVC.h"

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "platform/foundation/Config.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/NavigationItem.h"
#include "rewards/SVShare.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "shell/TavikManager.h"
#include "ui/LoadingHud_Add.h"
#include "ui/UIViewController_BarButtonItem.h"

// Lets the screen be created from the name "ShareVC" alone.
SYS_REGISTER_CLASS(ShareVC, TNBaseViewController);

namespace {

constexpr const char* kCellIdentifier = "ShareCell";

}  // namespace

void ShareVC::viewDidLoad() {
    TNBaseViewController::viewDidLoad();
    setTitle("分享");
    // Each pair is an image name and the row's text. The order is tied to didSelectRowAtIndexPath,
    // which takes row 1 for moments, so swapping the pairs here means changing it there.
    shareArray_ = {{"share_wxsession_black_small", "推荐给微信好友"},
                   {"share_wxtimeline_black_small", "推荐到微信朋友圈"}};
    // The button belongs to the screen, so its handler holds the screen weakly to avoid a cycle.
    const std::weak_ptr<sys::ViewController> weakSelf = weak_from_this();
    setBarBackButton(*this, [weakSelf](sys::Control&) {
        if (const auto self = std::static_pointer_cast<ShareVC>(weakSelf.lock())) {
            // The qualified name calls the base class's version directly, past any override.
            self->TNBaseViewController::onRightSwipe();
        }
    });

    tableView_ = std::make_shared<sys::TableView>(view()->bounds(), sys::TableViewStyle::Grouped);
    tableView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                    sys::AutoresizingFlexibleHeight);
    // The data source and the delegate are separate bases of ShareVC, so the pointer is cast to
    // ShareVC first and from there to each of them.
    const auto self = std::static_pointer_cast<ShareVC>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<sys::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<sys::TableViewDelegate>(self));
    tableView_->setBackgroundView(std::make_shared<sys::View>(tableView_->bounds()));
    view()->addSubview(tableView_);

    // A row tapped before the service answers shares the built-in invitation whole.
    useInvitation(builtInInvitation());
    requestData();
    TavikManager::addEventWithID(kOpenEvent);
}

// Reads the current user on each call. With nobody signed in the nickname and the picture are
// empty, and the other parts are still built.
ShareVC::Invitation ShareVC::builtInInvitation() {
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    const std::string nickname = user ? user->nickName() : std::string();
    return {kTitle, "来自 " + nickname + " 的邀请",
            sys::Config::shared().apiHost() + "/show/ad/invite?uid=" + UserCenter::currentUserID(),
            user ? user->avatarUrl() : std::string()};
}

void ShareVC::useInvitation(const Invitation& invitation) {
    share_title_ = invitation.title;
    share_content_ = invitation.content;
    share_url_ = invitation.url;
    share_img_ = invitation.image;
}

void ShareVC::requestData() {
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kConfigPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()}}),
        shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = scope.owner();
            if (!self) return;
            const auto data = TNDataWrapper::dataWrapperWithObject(reply["data"]);
            // Built again when the answer comes, so the fallbacks use the user's data of that
            // moment and not of the request.
            const Invitation builtIn = builtInInvitation();
            // An empty value counts as missing. A reply with only "invite" and "share_url" thus
            // changes the title and the link and keeps the built-in text and picture.
            const auto pick = [&](const char* key, const std::string& fallback) {
                const std::string given = data.getStringForKey(key);
                return given.empty() ? fallback : given;
            };
            // The title comes under "invite", not under "share_title" as in ShareModel.
            self->useInvitation({pick("invite", builtIn.title), pick("share_msg", builtIn.content),
                                 pick("share_url", builtIn.url), pick("share_img", builtIn.image)});
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            // A failure puts all four built-in values in place again, read afresh.
            if (const auto self = scope.owner()) self->useInvitation(builtInInvitation());
        });
}

std::int64_t ShareVC::numberOfRowsInSection(sys::TableView&, std::int64_t) {
    return static_cast<std::int64_t>(shareArray_.size());
}

std::shared_ptr<sys::TableViewCell> ShareVC::cellForRowAtIndexPath(
    sys::TableView& tableView, const sys::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell =
            sys::View::make<sys::TableViewCell>(sys::TableViewCellStyle::Default, kCellIdentifier);
    }
    // at() throws for a row outside the list instead of reading past its end.
    const auto& [picture, text] = shareArray_.at(static_cast<std::size_t>(indexPath.row));
    // A reused cell still carries its former row's content, so text, font, accessory and picture
    // are set on every call, not only on a new cell.
    cell->textLabel()->setFont(sys::Font::system(15));
    cell->textLabel()->setText(text);
    cell->setAccessoryType(sys::TableViewCellAccessoryType::DisclosureIndicator);
    cell->imageView()->setImage(sys::Image::named(picture));
    cell->imageView()->setBounds({0, 0, 48, 40});
    return cell;
}

double ShareVC::heightForRowAtIndexPath(sys::TableView&, const sys::IndexPath&) {
    return kRowHeight;
}

void ShareVC::didSelectRowAtIndexPath(sys::TableView& tableView, const sys::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // Row 1 goes to moments and any other row to a friend.
    const SVShareType type =
        indexPath.row == 1 ? SVShare::kShareTypeWeixiTimeline : SVShare::kShareTypeWeixiSession;
    SVShare::sharedInstance().shareWithType(
        type, share_content_, nullptr, share_img_, share_url_, share_title_,
        [scope = ReplyScope(this)](SVShareType, std::int64_t state, const std::string&) {
            const auto self = scope.owner();
            // Only state 1, a success, shows the message and logs the event; a failed or cancelled
            // share passes silently. The owner is needed too, as the message is placed in its
            // view.
            if (!self || state != 1) return;
            LoadingHud::showSuccess(kInvitedText, self->view());
            TavikManager::addEventWithID(kSharedEvent);
        });
}
