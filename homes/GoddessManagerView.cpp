#include "homes/GoddessManagerView.h"

std::vector<std::string> GoddessManagerView::subViewControllerNames() const {
    return {"GoddessHomeVC", "RankListVC", "GoddessDressRoomListVC", "MessageManagerVC"};
}
