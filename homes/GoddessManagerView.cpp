#include "homes/GoddessManagerView.h"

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
