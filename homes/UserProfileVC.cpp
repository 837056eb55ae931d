/*
 * Runs what goddess and man profile pages share: choosing the page class, installing the header
 * and the right bar button, building the page requests and passing each loaded user on to header
 * and title. The id has to be set before the view loads, because viewDidLoad decides from it,
 * once, whether the page is the viewer's own. The header starts empty and is filled when a request
 * succeeds, with the user held by the table's model.
 */
#include "homes/UserProfileVC.h"

#include "account/ReportVC.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "homes/GoddessInfoModificationVC.h"
#include "homes/GoddessProfileVC.h"
#include "homes/MensInfoModificationVC.h"
#include "homes/NormalUserProfileVC.h"
#include "homes/ProfileUserSource.h"
#include "homes/UserProfileHeaderView.h"
#include "platform/uikit/ClassRegistry.h"
#include "shell/AppDelegate.h"
#include "ui/TNListModel.h"
#include "ui/UIViewController_BarButtonItem.h"
#include "ui/UIView_Frame.h"

SYS_REGISTER_CLASS(UserProfileVC, TNBaseTableViewController);

std::shared_ptr<UserProfileVC> UserProfileVC::pageOfUser(std::string uid, bool goddess) {
    std::shared_ptr<UserProfileVC> page;
    if (goddess) {
        page = sys::ViewController::make<GoddessProfileVC>();
    } else {
        page = sys::ViewController::make<NormalUserProfileVC>();
    }
    page->setUid(std::move(uid));
    return page;
}

std::shared_ptr<UserProfileHeaderView> UserProfileVC::userHeaderView() {
    return UserProfileHeaderView::initWithUserInfo(nullptr, width(*view()));
}

void UserProfileVC::viewDidLoad() {
    TNBaseTableViewController::viewDidLoad();
    // A virtual call, so a subclass can supply its own kind of header here.
    headerView_ = userHeaderView();
    tableView()->setTableHeaderView(headerView_);
    // An empty id counts as own even without a login; any other id needs a login and a match. A
    // later change of session does not alter the result.
    ownPage_ = uid_.empty() || (UserCenter::hasLogin() && uid_ == UserCenter::currentUserID());
    // The handlers belong to this page's own bar button, so they hold the page weakly; a strong
    // reference would let the page keep itself alive.
    const std::weak_ptr<UserProfileVC> weakSelf =
        std::static_pointer_cast<UserProfileVC>(sys::sharedFrom(this));
    if (ownPage_) {
        setBarButtonWithText(
            *this, "编辑",
            [weakSelf](sys::Control&) {
                if (const auto self = weakSelf.lock()) self->onPersonalInfoEdit();
            },
            2);
    } else {
        setBarButtonWithNormalImg(
            *this, "point_btn_bg", "point_btn_bg",
            [weakSelf](sys::Control&) {
                if (const auto self = weakSelf.lock()) self->reportUser();
            },
            2);
    }
}

void UserProfileVC::onPersonalInfoEdit() {
    std::shared_ptr<sys::ViewController> editor;
    // Read from the session at the moment of the tap, not from uid_. A gender other than 1 or 0
    // opens nothing.
    switch (UserCenter::currentUserGender()) {
        case 1:
            editor = sys::ViewController::make<MensInfoModificationVC>();
            break;
        case 0:
            editor = sys::ViewController::make<GoddessInfoModificationVC>();
            break;
        default:
            return;
    }
    AppDelegate::pushOnRootNavigator(editor);
}

void UserProfileVC::reportUser() {
    auto report = sys::ViewController::make<ReportVC>();
    report->setBeReportUserID(uid_);
    AppDelegate::pushOnRootNavigator(report);
}

std::shared_ptr<UserInfo> UserProfileVC::shownUser() const {
    // The cast gives null both when there is no model and when the model is of a kind that carries
    // no user.
    const auto model = std::dynamic_pointer_cast<ProfileUserSource>(tableViewModel());
    return model ? model->userInfo() : nullptr;
}

std::optional<HttpRequestTask> UserProfileVC::profilePageTask(std::int64_t type, const char* path) {
    auto params = std::make_shared<sys::Dictionary>();
    // Without an id the page is the viewer's own, and it asks for the viewer.
    params->set("uid", uid_.empty() ? UserCenter::currentUserID() : uid_);
    // For other types the model is not touched. After a page whose cursor was 4, a type 1 request
    // carries nextpage 4; once nothing more is left, it carries none.
    if (type == 1 && tableViewModel()->hasMoreData()) {
        params->set("nextpage", tableViewModel()->nextPage());
    }
    HttpRequestTask task;
    task.requestUrl = path;
    task.params = std::move(params);
    task.requestType = type;
    task.observer = weak_from_this();
    return task;
}

void UserProfileVC::TNBaseTableViewControllerRequestSuccess() {
    const auto user = shownUser();
    // Without a user or a header, both the header and the title stay as they were.
    if (!user || !headerView_) return;
    // This must come before the header is handed to the table, which would otherwise receive it at
    // its old height.
    headerView_->updateWithUserInfo(user, width(*tableView()));
    tableView()->setTableHeaderView(headerView_);
    setTitle(user->nickName());
}
