/*
 * Turns a finished tap on a round avatar into a push of its user's profile page. setUser supplies
 * both the picture and the user that tap reads later, so a tap before any user is set does
 * nothing.
 */
#include "ui/QYAvatarView.h"

#include "account/UserInfo.h"
#include "homes/UserProfileVC.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "shell/AppDelegate.h"

void showProfileOfUser(const UserInfo& user) {
    if (user.gender() != 0 && user.gender() != 1) return;
    AppDelegate::pushOnRootNavigator(UserProfileVC::pageOfUser(user.userID(), user.gender() == 0));
}

QYAvatarView::QYAvatarView(double radius) : QYCircleImageView(radius) {
    setUserInteractionEnabled(true);
}

void QYAvatarView::afterInit() {
    // The tap is attached here, not in the constructor, because weak_from_this() is empty until a
    // shared_ptr owns the view.
    QYCircleImageView::afterInit();
    auto tap = std::make_shared<sys::TapGestureRecognizer>();
    const std::weak_ptr<sys::View> weakSelf = weak_from_this();
    tap->addTarget(weakSelf, [weakSelf](sys::GestureRecognizer& recognizer) {
        if (const auto self = std::static_pointer_cast<QYAvatarView>(weakSelf.lock())) {
            self->tap(recognizer);
        }
    });
    addGestureRecognizer(tap);
}

void QYAvatarView::setUser(std::shared_ptr<UserInfo> user) {
    user_ = std::move(user);
    // A null user gives an empty URL, which leaves just the placeholder.
    setImageWithUrl(user_ ? user_->avatarUrl() : std::string(),
                    sys::Image::named("placeHolder_header"));
}

void QYAvatarView::tap(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() == sys::GestureRecognizerState::Ended && user_) {
        showProfileOfUser(*user_);
    }
}
