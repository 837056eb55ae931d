#pragma once

#include <memory>

#include "homes/UserProfileVC.h"

namespace sys {
class Button;
}
class ShareView;
class UserInfo;

// The profile page of a goddess: her header and shows, and a bottom bar to share her page;
// for a man the bar also opens the chat with her ("私人订制"). A goddess sees the bar only on
// her own page.
class GoddessProfileVC : public UserProfileVC {
public:
    static constexpr const char* kPath = "api/user/nsshow";
    static constexpr double kBarHeight = 60;

    GoddessProfileVC();

    std::shared_ptr<UserProfileHeaderView> userHeaderView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    std::optional<HttpRequestTask> makeRequestTaskWithType(std::int64_t type) override;

    void setupBottomView();
    void onClickedShare();
    void onClickedChat();
    void requestForFollow(const UserInfo& user);

    const std::shared_ptr<sys::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<sys::Button>& shareButton() const { return shareButton_; }
    const std::shared_ptr<sys::Button>& chatButton() const { return chatButton_; }
    const std::shared_ptr<ShareView>& sharePanel() const { return sharePanel_; }

private:
    void shareWithTag(std::int64_t tag);
    sys::Value statisticsOfShownUser() const;

    std::shared_ptr<sys::View> bottomView_;
    std::shared_ptr<sys::Button> shareButton_;
    std::shared_ptr<sys::Button> chatButton_;
    // The page's share panel; a tap while it shows opens no second one.
    std::shared_ptr<ShareView> sharePanel_;
};
