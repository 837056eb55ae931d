#include "homes/GoddessManagerView.h"

#include "account/ReplyScope.h"
#include "account/UserCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/Application.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "summon/GoddessCallManager.h"

GoddessManagerView::GoddessManagerView() {
    initializeView();
}

void GoddessManagerView::initializeView() {
    callManager_ = sys::Object::make<GoddessCallManager>();
    const auto button = callManager_->callView();
    button->setCenter({frame().width() / 2, frame().height() / 2});
    addSubview(button);
}

std::vector<std::string> GoddessManagerView::subViewControllerNames() const {
    return {"GoddessHomeVC", "RankListVC", "GoddessDressRoomListVC", "MessageManagerVC"};
}

void GoddessManagerView::refreshDressroom() {
    if (!UserCenter::hasLogin()) return;
    // The bar outlives every session: the count is shown only to the session that asked.
    const ReplyScope scope(this);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kUnreadPath, HttpRequestEngine::kGet, 0,
        sys::Value::dictionary({{"token", UserCenter::currentUserAccessToken()}}),
        shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            const auto self = scope.owner();
            const std::string rooms = TNDataWrapper::dataWrapperWithObject(reply)
                                          .getDataWrapperForKey("data")
                                          .getStringForKey("fitting_room_num");
            if (!self || sys::TextNumbers::integerValue(rooms) <= 0) return;
            self->showNewMessageAtIndex(HomeTabIndexDressRoom);
            sys::NotificationCenter::defaultCenter().post(NOTI_DRESSROOM_UNREADER);
        },
        [](const std::shared_ptr<RequestOperation>&, const sys::Error&) {});
}

void GoddessManagerView::refreshAllMessage() {
    if (!UserCenter::hasLogin()) {
        sys::Application::shared().setApplicationIconBadgeNumber(-1);
        return;
    }
    refreshMsgCount();
    refreshDressroom();
}
