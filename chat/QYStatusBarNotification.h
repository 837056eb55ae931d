#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NoDestructor.h"
#include "platform/kits/im/IMMessage.h"

namespace sys {
class View;
class Window;
}  // namespace sys
class QYStatusBarView;
class UserInfo;

// The in-app banner over the status bar that counts a goddess's messages of one other
// conversation while she is in a chat ("%@发来%@条消息"); a tap opens the chat of the counted
// sender. Only the chat screen feeds and drives it, on the main run loop. The sender is read
// from the message's trusted extension, so a message that claims another sender counts as one
// without a nickname: it shows nothing.
class QYStatusBarNotification {
public:
    using ClickBlock = std::function<void(const UserInfo& sender)>;

    static QYStatusBarNotification& shareInstance();
    QYStatusBarNotification(const QYStatusBarNotification&) = delete;
    QYStatusBarNotification& operator=(const QYStatusBarNotification&) = delete;

    // A message of another conversation: one more for the counted conversation, or a new
    // conversation takes the banner over (count from 1). Men get no banner; the system
    // account's messages are not counted.
    void showStatusBarNotiWithNewMessage(const sys::IMMessagePtr& message);
    // Counts one more and shows the text, when the sender has a nickname; else hides.
    void refreshStatusView();
    // Back to nothing counted, no text, hidden.
    void RemoveAllStatusBarNoti();
    // Hidden; count, chat and text stay.
    void hideStatusBarNoti();
    // Shown again when the view holds a text.
    void showStatusBarNoti();
    void onClickStatusView();
    // Shakes `view` sideways: four quick swings 10 points either side of where it stands.
    void sharkAnimation(sys::View& view) const;

    void setClickBlock(ClickBlock block) { clickBlock_ = std::move(block); }
    const ClickBlock& clickBlock() const { return clickBlock_; }
    const std::string& chatID() const { return chatID_; }
    std::int64_t count() const { return count_; }
    const std::shared_ptr<UserInfo>& userInfo() const { return userInfo_; }
    const std::string& systemChatID() const { return systemChatID_; }
    const std::shared_ptr<sys::Window>& overlayWindow() const { return overlayWindow_; }
    const std::shared_ptr<QYStatusBarView>& statusBarView() const { return statusBarView_; }
    bool isShown() const;

    void resetForTesting();

private:
    friend class sys::NoDestructor<QYStatusBarNotification>;
    QYStatusBarNotification();

    std::shared_ptr<sys::Window> overlayWindow_;
    std::shared_ptr<QYStatusBarView> statusBarView_;
    std::string chatID_;
    std::int64_t count_ = 0;
    std::shared_ptr<UserInfo> userInfo_;
    std::string systemChatID_;
    ClickBlock clickBlock_;
};
