/*
 * Keeps one banner window at status-bar level and feeds it from incoming messages. A message
 * passes the gender, null and system-account checks, then either continues the current
 * conversation or replaces it, and refreshStatusView counts it and writes the text. Hiding touches
 * just the window, so the text can be shown again, while a full clear drops count, conversation,
 * sender and text together. A tap travels from the view through onClickStatusView to the block
 * that was set.
 */
#include "chat/QYStatusBarNotification.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/LianxuPushManger.h"
#include "chat/MessageExt.h"
#include "chat/SystemChatUserID.h"
#include "platform/foundation/TestReset.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/BasicAnimation.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"
#include "ui/QYStatusBarView.h"

QYStatusBarNotification& QYStatusBarNotification::shareInstance() {
    static sys::NoDestructor<QYStatusBarNotification> banner;
    // The static initialiser registers the reset once, however often the instance is requested;
    // the comma expression merely supplies a value for it.
    [[maybe_unused]] static const bool registered =
        (sys::TestReset::add([] { banner->resetForTesting(); }), true);
    return *banner;
}

QYStatusBarNotification::QYStatusBarNotification()
    : userInfo_(std::make_shared<UserInfo>()),
      systemChatID_(LianxuPushManger::chatIDForUserID(SystemChatUserID)) {
    overlayWindow_ = sys::View::make<sys::Window>(sys::Application::shared().statusBarFrame());
    overlayWindow_->setWindowLevel(sys::Window::kLevelStatusBar);
    overlayWindow_->setBackgroundColor(sys::Color::clear());
    overlayWindow_->setHidden(true);
    statusBarView_ = sys::View::make<QYStatusBarView>(overlayWindow_->frame());
    // Capturing the raw `this` relies on the instance staying alive, which NoDestructor provides.
    statusBarView_->setClickBlock([this] { onClickStatusView(); });
    overlayWindow_->addSubview(statusBarView_);
}

bool QYStatusBarNotification::isShown() const {
    return !overlayWindow_->isHidden();
}

void QYStatusBarNotification::showStatusBarNotiWithNewMessage(const sys::IMMessagePtr& message) {
    // Comes before any counting, so count and conversation keep their values while the banner is
    // hidden.
    if (UserCenter::currentUserGender() == 1) {
        hideStatusBarNoti();
        return;
    }
    if (!message) return;
    const std::string chatID = message->conversationChatter();
    if (chatID == systemChatID_) return;
    // The sender is read when the conversation changes; further messages of it reuse that entry
    // and raise the count.
    if (chatID != chatID_) {
        count_ = 0;
        chatID_ = chatID;
        const sys::Value sender = MessageExt::trustedExt(*message)[MessageExt::kSender];
        userInfo_->setUserID(MessageExt::stringForKey(sender, MessageExt::kUid));
        userInfo_->setNickName(MessageExt::stringForKey(sender, MessageExt::kNickname));
        userInfo_->setAvatarUrl(MessageExt::stringForKey(sender, MessageExt::kAvatar));
    }
    refreshStatusView();
}

void QYStatusBarNotification::refreshStatusView() {
    // Returns before the increment, so a sender without a nickname leaves a new conversation at 0.
    if (userInfo_->nickName().empty()) {
        hideStatusBarNoti();
        return;
    }
    ++count_;
    statusBarView_->refreshViewWithMessage(userInfo_->nickName() + "发来" + std::to_string(count_) +
                                           "条消息");
    overlayWindow_->setHidden(false);
}

void QYStatusBarNotification::RemoveAllStatusBarNoti() {
    count_ = 0;
    // With no conversation remembered, the next message counts as a new one, even from the same
    // chat, and starts at 1.
    chatID_.clear();
    // A new object instead of emptied fields: a click block still running keeps the sender it was
    // given.
    userInfo_ = std::make_shared<UserInfo>();
    statusBarView_->refreshViewWithMessage(std::nullopt);
    overlayWindow_->setHidden(true);
}

void QYStatusBarNotification::hideStatusBarNoti() {
    overlayWindow_->setHidden(true);
}

void QYStatusBarNotification::showStatusBarNoti() {
    const auto& message = statusBarView_->message();
    if (message && !message->empty()) overlayWindow_->setHidden(false);
}

// The view's own centre stays unchanged. One way takes 0.06 s and the way back as long, so four
// repeats last 0.48 s.
void QYStatusBarNotification::sharkAnimation(sys::View& view) const {
    constexpr double kSwing = 10;
    const sys::Point position = view.center();
    auto shake = sys::BasicAnimation::withKeyPath("position");
    shake->setFromValue(sys::Point{position.x + kSwing, position.y});
    shake->setToValue(sys::Point{position.x - kSwing, position.y});
    shake->setAutoreverses(true);
    shake->setDuration(0.06);
    shake->setRepeatCount(4);
    view.addAnimation(std::move(shake));
}

void QYStatusBarNotification::onClickStatusView() {
    // The chat the tap opens takes the block over and clears the banner while the block runs:
    // both are held here until it returns.
    const ClickBlock block = clickBlock_;
    const std::shared_ptr<UserInfo> sender = userInfo_;
    if (block) block(*sender);
}

void QYStatusBarNotification::resetForTesting() {
    RemoveAllStatusBarNoti();
    // RemoveAllStatusBarNoti keeps the block, so it is dropped here; a test's block may refer to
    // that test's local variables.
    clickBlock_ = nullptr;
}
