/*
 * Binds the profile page to the man's model and path; the first page is requested in
 * viewWillAppear, not viewDidLoad, so each return to the page refreshes it.
 */
#include "homes/NormalUserProfileVC.h"

#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(NormalUserProfileVC, UserProfileVC);

void NormalUserProfileVC::viewDidLoad() {
    UserProfileVC::viewDidLoad();
    setSupportPullDown(true);
    setSupportPullUp(true);
    bindTableCell("UserProfileCell", "NormalUserProfileModel");
}

void NormalUserProfileVC::viewWillAppear(bool animated) {
    UserProfileVC::viewWillAppear(animated);
    requestData(0);
}

std::optional<HttpRequestTask> NormalUserProfileVC::makeRequestTaskWithType(std::int64_t type) {
    return profilePageTask(type, kPath);
}
