#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/uikit/TableView.h"
#include "ui/TNBaseViewController.h"

// "分享": the invitation screen. A signed-in user recommends the app to WeChat friends or
// moments with the service's invitation ("api/config/index"); every value the service does not
// give, and all of them until it answers, comes from the built-in invitation (the app's title,
// "来自 <nickname> 的邀请", the user's avatar, the service's invitation page for the user).
class ShareVC : public TNBaseViewController,
                public sys::TableViewDataSource,
                public sys::TableViewDelegate {
public:
    static constexpr const char* kConfigPath = "api/config/index";
    static constexpr const char* kTitle = "🔥 女生帮男生买衣服 👔 | drapolix 🔥";
    static constexpr const char* kInvitedText = "邀请成功";
    static constexpr const char* kOpenEvent = "more_invite_click";
    static constexpr const char* kSharedEvent = "more_inivte_success";
    static constexpr double kRowHeight = 50;

    void viewDidLoad() override;

    std::int64_t numberOfRowsInSection(sys::TableView& tableView, std::int64_t section) override;
    std::shared_ptr<sys::TableViewCell> cellForRowAtIndexPath(
        sys::TableView& tableView, const sys::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(sys::TableView& tableView,
                                   const sys::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(sys::TableView& tableView,
                                 const sys::IndexPath& indexPath) override;

    const std::string& share_title() const { return share_title_; }
    const std::string& share_content() const { return share_content_; }
    const std::string& share_url() const { return share_url_; }
    const std::string& share_img() const { return share_img_; }
    const std::shared_ptr<sys::TableView>& tableView() const { return tableView_; }

private:
    struct Invitation {
        std::string title;
        std::string content;
        std::string url;
        std::string image;
    };
    static Invitation builtInInvitation();
    void requestData();
    void useInvitation(const Invitation& invitation);

    std::vector<std::pair<std::string, std::string>> shareArray_;
    std::shared_ptr<sys::TableView> tableView_;
    std::string share_title_;
    std::string share_content_;
    std::string share_url_;
    std::string share_img_;
};
