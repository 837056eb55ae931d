#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/NoDestructor.h"
#include "platform/kits/im/IMMessage.h"

class UserInfo;

// The in-app banner that counts a goddess's messages of other conversations while she is in
// a chat; a tap opens the chat of the counted sender. This holds the count, the sender and the
// tap; the banner's own view over the status bar is drawn by the banner's later work.
class QYStatusBarNotification {
public:
    using ClickBlock = std::function<void(const UserInfo& sender)>;

    static QYStatusBarNotification& shareInstance();
    QYStatusBarNotification(const QYStatusBarNotification&) = delete;
    QYStatusBarNotification& operator=(const QYStatusBarNotification&) = delete;

    // Counts a message of another conversation: the count restarts with a new sender.
    void showStatusBarNotiWithNewMessage(const sys::IMMessagePtr& message);
    // Back to nothing counted, hidden.
    void RemoveAllStatusBarNoti();
    void hideStatusBarNoti() { shown_ = false; }
    // Shown again when something is counted.
    void showStatusBarNoti() { shown_ = count_ > 0; }
    void onClickStatusView();

    void setClickBlock(ClickBlock block) { clickBlock_ = std::move(block); }
    const std::string& chatID() const { return chatID_; }
    std::int64_t count() const { return count_; }
    const std::shared_ptr<UserInfo>& userInfo() const { return userInfo_; }
    bool isShown() const { return shown_; }

    void resetForTesting();

private:
    friend class sys::NoDestructor<QYStatusBarNotification>;
    QYStatusBarNotification();

    std::string chatID_;
    std::int64_t count_ = 0;
    std::shared_ptr<UserInfo> userInfo_;
    bool shown_ = false;
    ClickBlock clickBlock_;
};
